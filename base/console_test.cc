/*
 * Checks the console's text rules and its capture switch. The fixture tests write through
 * environment.console and compare the string output, which receives the bytes while the capture is
 * in place. The ColourCode tests call the free functions directly and need no console.
 */
#include "base/console.h"

#include <gtest/gtest.h>

#include "tests/support/console_capture.h"

#include "base/diagnostics.h"

namespace zolc {
namespace {

class ConsoleTest : public testing::ConsoleCaptureTest {};

TEST_F(ConsoleTest, DisplayDropsColourCodesAndReplacesTheMarker) {
  struct Case {
    std::string_view text;
    std::string_view opText;
    std::string_view shown;
  };
  // In "@X0@X0C" the fourth character is '@', so no code starts at offset 0; that '@' is written
  // alone, the code at offset 3 is dropped, and "@X0" remains. The NUL case passes its length, 9,
  // since a view made from the bare literal would end after "ab".
  const Case cases[] = {
      {"@X00@X0C", "", ""},
      {"@XFF  ", "", "  "},
      {"@XA5text@X0F", "", "text"},
      {"@Xff", "", "@Xff"},  // lower-case digits form no colour code
      {"@X1G", "", "@X1G"},
      {"@xFF", "", "@xFF"},
      {"end@X", "", "end@X"},  // a code needs all four characters
      {"end@X0", "", "end@X0"},
      {"@X0@X0C", "", "@X0"},
      {"a@b@", "", "a@b@"},
      {"(@OPTEXT@) and (@OPTEXT@)", "A1", "(A1) and (A1)"},
      {"@optext@", "A1", "@optext@"},
      {"@OPTEXT", "A1", "@OPTEXT"},
      {"[@OPTEXT@]", "@X0C@OPTEXT@", "[@X0C@OPTEXT@]"},  // the substitution is printed literally
      {"@X00@X0C@OPTEXT@@XFF  ", "", "  "},
      {std::string_view("ab\0@X00cd", 9), "", "ab"},  // a text ends at its NUL
  };
  for (const Case& c : cases) {
    // A capture appends, so the text of the earlier cases must go before the comparison.
    output.clear();
    environment.console.display(c.text, c.opText);
    EXPECT_EQ(output, c.shown) << "text: " << c.text;
  }
}

TEST_F(ConsoleTest, PrintTextWritesBytesUnchanged) {
  environment.console.printText("@X0C@OPTEXT@");
  environment.console.newLine();
  environment.console.printLine("\b/ tab\there");
  EXPECT_EQ(output, "@X0C@OPTEXT@\n\b/ tab\there\n");
}

TEST_F(ConsoleTest, CaptureEndsWhenTheSinkIsCleared) {
  environment.console.printText("kept");
  environment.console.flush();  // no effect on a capture
  std::string second;
  environment.console.captureInto(&second);
  environment.console.printText("other");
  EXPECT_EQ(output, "kept");
  EXPECT_EQ(second, "other");
  // The console holds just the pointer, so it must leave second before that string is destroyed.
  environment.console.captureInto(&output);
}

TEST(ColourCode, RecognisesOnlyCompleteUpperCaseCodes) {
  struct Case {
    std::string_view text;
    bool isCode;
  };
  // The NUL case is four characters long, so it passes the length checks and fails on the digit
  // test.
  const Case cases[] = {
      {"@X00", true}, {"@X0C rest", true}, {"@XFF", true}, {"@X9A", true}, {"@X0f", false},
      {"@x00", false}, {"#X00", false},   {"@XG0", false}, {"@XF", false},  {"@X", false},
      {"@", false},    {"", false},       {std::string_view("@X0\0", 4), false},
  };
  for (const Case& c : cases) EXPECT_EQ(isColourCode(c.text), c.isCode) << c.text;
}

TEST(ColourCode, ValueReadsTheTwoHexadecimalDigits) {
  EXPECT_EQ(colourCodeValue("@X00"), 0);
  EXPECT_EQ(colourCodeValue("@X0C"), 12);
  // 'A' counts as 10, so the value is 10 * 16 + 5 = 165.
  EXPECT_EQ(colourCodeValue("@XA5"), 165);
  EXPECT_EQ(colourCodeValue("@XFF and more"), 255);
}

}  // namespace
}  // namespace zolc
