// Statement dispatch: every piece of statement text is compiled through compileLine.
#pragma once

#include <string>

#include "source/statement_table.h"

namespace zolc {

class CompileContext;

// Rewrites text in place: upper case, TAB to blank, brackets and braces to
// parentheses, comments cut and runs of blanks folded outside double quotes;
// no leading blank, exactly one trailing blank. quoteOpen and parenBalance are
// the caller's (set them to false/0 first).
void normaliseLine(std::string& text, bool& quoteOpen, int& parenBalance);

// Normalises and compiles one statement text. Returns 0 or 1.
int compileLine(CompileContext& context, std::string& text, int line, int pass);

// The compile routine of a statement kind.
StatementCompiler compileRoutineOf(StatementRoutine routine);

}  // namespace zolc
