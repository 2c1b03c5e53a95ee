// IF, ELSEIF, ELSE, ENDIF, WHILE and ENDWHILE.
#include "statements/conditional.h"

namespace zolc {

int Conditional(CompileContext&, const StatementEntry&, std::string&, int, int) { return 1; }

int BlockEnd(CompileContext&, const StatementEntry&, std::string&, int, int) { return 1; }

}  // namespace zolc
