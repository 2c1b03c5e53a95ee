/*
 * Runs a table of one-line scripts through literalHoverAt and compares the Markdown it gives with
 * the expected text. A text is read as a DATE, TIME or MONEY only where the statement expects one,
 * so the same quoted date has a hover when assigned to D and none when assigned to S.
 */
#include "tools/lsp/literal_hover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lsp/model_test_script.h"

namespace zolc::lsp {
namespace {

TEST(LiteralHover, NumbersInEachNotationAndTextsWhereADateTimeOrMoneyIsExpected) {
  struct Case {
    std::string script;  // | marks the cursor
    std::string markdown;  // empty: no hover
  };
  const std::string declarations = "DATE D\r\nTIME T\r\nMONEY M\r\nINTEGER I\r\nSTRING S\r\n";
  // Values are those of a signed 32-bit INTEGER, so 4294967295 shows as -1. The time 13:30 shows
  // as 13 * 3600 + 30 * 60 = 48600 seconds.
  const std::vector<Case> cases = {
      {"I = 0F|FH", "`0FFH` — INTEGER literal, hexadecimal: 255"},
      {"I = 10|10B + 1", "`1010B` — INTEGER literal, binary: 10"},
      {"I = 1|7O", "`17O` — INTEGER literal, octal: 15"},
      {"I = 12|.5", "`12.5` — INTEGER literal, decimal with a point, its whole part: 12"},
      {"I = 4294967295|", "`4294967295` — INTEGER literal, decimal: -1"},
      {"M = |$1.50", "`$1.50` — INTEGER literal, money, the amount in cents: 150 ($1.50 as MONEY)"},
      {"PRINT @X|1F", "`@X1F` — INTEGER literal, colour code: 31"},
      {"D = \"12-2|5-27\"", "text read as DATE 12/25/27, day number 46745 (as the board converts it under the country settings)"},
      {"IF (T >= \"1|3:30\") PRINTLN 1", "text read as TIME 13:30:00, 48600 seconds after midnight (as the board converts it under the country settings)"},
      {"M = \"12.5|0\"", "text read as MONEY $12.50, 1250 cents (as the board converts it under the country settings)"},
      {"S = \"12-2|5-27\"", ""},
      {"PRINTLN \"He|llo\"", ""},
      {"I = I|", ""},
  };
  for (const Case& c : cases) {
    // The declarations hold no bar, so the first one Script finds and removes is the case's own.
    const testing::Script script(declarations + c.script + "\r\n");
    const auto hover = literalHoverAt(script.document, script.compiled(), script.cursor);
    EXPECT_EQ(hover ? hover->markdown : "", c.markdown) << c.script;
  }
}

}  // namespace
}  // namespace zolc::lsp
