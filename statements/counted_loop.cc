// FOR and NEXT.
#include "statements/counted_loop.h"

namespace zolc {

int CountedLoop(CompileContext&, const StatementEntry&, std::string&, int, int) { return 1; }

int closeCountedLoop(CompileContext&, const StatementEntry&, std::string&, int, int) { return 1; }

}  // namespace zolc
