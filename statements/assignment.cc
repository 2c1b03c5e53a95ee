#include "statements/assignment.h"


namespace zolc {

int Assignment(CompileContext& /*context*/, const StatementEntry& /*entry*/, std::string& /*rest*/,
               int /*line*/, int /*pass*/) {
  return 1;
}

}  // namespace zolc
