#include "statements/labels_and_jumps.h"


namespace zolc {

int defineLabel(CompileContext& /*context*/, std::string& /*name*/, int /*line*/,
                bool /*generated*/) {
  return 1;
}

int findLabel(CompileContext& /*context*/, std::string_view /*name*/, int /*line*/, int pass) {
  return pass == 1 ? 0 : -1;
}

int JumpToLabel(CompileContext& /*context*/, const StatementEntry& /*entry*/,
                std::string& /*rest*/, int /*line*/, int /*pass*/) {
  return 1;
}

}  // namespace zolc
