// The statement after a single-line IF or WHILE is the tail of a line that is
// normalised already; it is handed on without a second normalisation and must
// compile exactly as the same statement on a line of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/country.h"
#include "base/diagnostics.h"
#include "base/environment.h"
#include "context/compile_context.h"
#include "statements/declaration.h"
#include "statements/statement_dispatch.h"
#include "tests/support/code_words.h"
#include "tests/support/compile_position.h"

namespace zolc {
namespace {

using Words = std::vector<std::int16_t>;

TEST(NormalisedText, EveryTableOfTheCountrySettingsKeepsNormalisedText) {
  Country country;
  EXPECT_TRUE(country.keepsNormalisedText());
  country.applyIdentityUpperHalf();
  EXPECT_TRUE(country.keepsNormalisedText());
  country.applyBuiltInAccentTable();
  EXPECT_TRUE(country.keepsNormalisedText());
}

// The code words and console output of one text compiled in pass 1 of a fresh
// context with the INTEGER variables A and B (1 and 2).
struct Compiled {
  int result;
  Words words;
  std::string console;
};

Compiled compile(std::string text) {
  Compiled compiled;
  Environment environment;
  environment.console.captureInto(&compiled.console);
  CompileContext context{environment};
  context.reset(1);
  std::string list = "A,B";
  EXPECT_EQ(declareVariables(testing::at(context, 1, 1), 4, list), 0);
  compiled.result = compileLine(testing::at(context, 7, 1), text).failed ? 1 : 0;
  compiled.words = testing::codeWordsOf(context);
  return compiled;
}

TEST(NormalisedText, TheStatementOfASingleLineIfCompilesAsOnItsOwnLine) {
  const std::vector<std::string> statements = {
      "print  b ,\"x  y\"",  "B = [a]",           "b = {A} ' a comment", "PRINT \"a ; b\", \t A",
      "IF (B) inc a",        "while (b) b = b-1", "PRINT LEN(\"(,)\")",  "B = C",
      "GOTO nowhere",        "PRINT",             "   ",                 "B=A;comment",
  };
  // IF (A) compiles to 11, A, the end word, the target (0 in pass 1).
  const Words ifWords = {11, 1, 0, 0, 0};
  for (const std::string& statement : statements) {
    SCOPED_TRACE(statement);
    const Compiled alone = compile(statement);
    const Compiled afterIf = compile("if ( a )  " + statement);
    Words expected = ifWords;
    expected.insert(expected.end(), alone.words.begin(), alone.words.end());
    EXPECT_EQ(afterIf.words, expected);
    EXPECT_EQ(afterIf.result, alone.result);
    EXPECT_EQ(afterIf.console, alone.console);
  }
}

}  // namespace
}  // namespace zolc
