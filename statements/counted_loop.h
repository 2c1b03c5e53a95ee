// FOR and NEXT, compiled by rewriting text into a LET and a block WHILE.
//
//   FOR v = a TO b [STEP s]  ->  LET v=a ; WHILE (((s<0)&(v>=b))|((s>=0)&(v<=b))) DO
//   NEXT / END FOR / ENDFOR  ->  LET v=v+s ; ENDWHILE
#pragma once

#include <string>

#include "statements/statement_table.h"

namespace zolc {

class CompileContext;

StatementResult CountedLoop(CompileContext& context, const StatementEntry& entry, std::string& rest);
// NEXT, END FOR and ENDFOR (reached through BlockEnd).
StatementResult closeCountedLoop(CompileContext& context, const StatementEntry& entry, std::string& rest);

}  // namespace zolc
