// Statement dispatch: every piece of statement text is compiled through compileLine.
#pragma once

#include <string>

#include "base/country.h"
#include "statements/statement_table.h"

namespace zolc {

class CompileContext;

// Rewrites text in place: upper case, TAB to blank, brackets and braces to
// parentheses, comments cut and runs of blanks folded outside double quotes;
// no leading blank, exactly one trailing blank. quoteOpen and parenBalance are
// the caller's (set them to false/0 first).
void normaliseLine(std::string& text, const Country& country, bool& quoteOpen, int& parenBalance);

// Normalises and compiles one statement text at the context's line and pass.
StatementResult compileLine(CompileContext& context, std::string& text);

// compileLine for a text that needs no normalisation: normaliseLine would
// leave it as it is, and its quotes and parentheses are balanced.
StatementResult compileNormalisedLine(CompileContext& context, std::string& text);

// The compile routine of a statement kind.
StatementCompiler compileRoutineOf(StatementRoutine routine);

}  // namespace zolc
