/*
 * Checks the comma-list, blank and name routines against tables of texts, then compiles variable
 * references in a context that holds two declared variables. The list routines are also checked
 * against each other: the one-scan split has to agree with the cursor, the blank removal and the
 * count, run separately on the same text. Routines that rewrite their argument get a copy, and
 * both the result and the rewritten text are compared. The reference tests share one context and
 * one captured console string, so code and output are emptied before each compile in the table
 * loop.
 */
#include "expressions/text_routines.h"
#include "expressions/variable_reference.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/diagnostics.h"
#include "base/environment.h"
#include "context/compile_context.h"
#include "statements/declaration.h"
#include "tests/support/code_words.h"
#include "tests/support/compile_position.h"

namespace zolc {
namespace {

// Runs a cursor to its end. The items are copied into strings because the cursor only gives views
// into text, and a caller may want to edit them. The loop ends on nullopt, so finished() must be
// true afterwards.
std::vector<std::string> allItems(std::string_view text) {
  std::vector<std::string> items;
  ListCursor cursor(text);
  while (auto item = cursor.nextListItem()) items.emplace_back(*item);
  EXPECT_TRUE(cursor.finished());
  return items;
}

// For ",," the first comma ends an empty item and leaves ","; the second ends another and leaves
// nothing, which finishes the cursor: two items, not three. In "F(G(1,2),3),4" the commas lie at
// depths 2, 1 and 0, so only the last one splits.
TEST(ListCursor, SplitsAtSeparatingCommasOnly) {
  struct Case {
    std::string text;
    std::vector<std::string> items;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"A", {"A"}},
      {"A,B", {"A", "B"}},
      // A comma at the very end is not followed by an empty item ...
      {"A,", {"A"}},
      // ... but the normalised line's final blank is one.
      {"A, ", {"A", " "}},
      {",A", {"", "A"}},
      {",,", {"", ""}},
      {"\"a,b\",LEFT(X,2) ", {"\"a,b\"", "LEFT(X,2) "}},
      {"F(G(1,2),3),4", {"F(G(1,2),3)", "4"}},
      // Each item is scanned with a fresh depth: a ')' drives it negative.
      {"A),B", {"A)", "B"}},
      {"\"open,", {"\"open,"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(allItems(c.text), c.items);
  }
}

// The count is 1 plus the separating commas, so "A," counts 2 although the cursor gives one item.
// In ")(," the depth goes to -1 and back to 0, and the comma still separates.
TEST(ListCounting, CountListItemsUsesOneRunningDepth) {
  struct Case {
    std::string text;
    int count;
  };
  const std::vector<Case> cases = {
      {"", 0},          {" ", 1},           {"A", 1},        {"A,B,C", 3},
      {"A,", 2},        {"\"x,y\"", 1},     {"F(A,B),C", 2}, {"A),B,(C", 3},
      {")(,", 2},       {"(A,(B,C)),D", 2}, {"\"\",\"\"", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(countListItems(c.text), c.count);
  }
}

// The one-scan split must count as countListItems does and give the cursor's
// items, each without its blanks outside quotes.
TEST(ListCounting, SplitRemovingBlanksMatchesCountAndCursor) {
  // Count and number of items may differ. In "A),B(,C" the running depth is -1 at the first comma
  // and 0 at the second, so the count is 3; the cursor starts "B(,C" afresh at 0, is at depth 1 at
  // its comma, and gives only two items.
  const std::vector<std::string> texts = {
      "",          " ",           "A",          "A,B,C",          "A,",        "A, ",
      ",A",        ",,",          ",",          "\"x,y\"",        "F(A,B),C",  "A),B,(C",
      ")(,",       "(A,(B,C)),D", "\"\",\"\"",    "A),B(,C",        "\"open,",  " I3 , S3 ",
      "\"a , b\" , X ( 1 , 2 ) , Y", "F( G (1, 2) ,3 ), 4 ,", "A \" B, \" C, D", ") , ( , ) ,",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::vector<std::string> expected;
    for (std::string item : allItems(text)) {
      removeBlanks(item);
      expected.push_back(item);
    }
    // The split moves characters within this buffer and its items view it, so the buffer must
    // outlive them while text stays unchanged for countListItems.
    std::string buffer = text;
    std::vector<std::string_view> items = {"before"};
    EXPECT_EQ(splitListRemovingBlanks(std::span<char>(buffer.data(), buffer.size()), items), countListItems(text));
    // Stops here on an empty vector, where front() and begin() + 1 would be undefined.
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front(), "before") << "items are appended";
    EXPECT_EQ(std::vector<std::string>(items.begin() + 1, items.end()), expected);
  }
}

// The closing ')' is the one that takes the depth below 0. In "F(1,2),3)B" the ')' at 5 only
// returns it to 0 and the one at 8 closes, with one separating comma at 6: two items. Only a ')'
// as the very first character gives 0, so " )" counts 1.
TEST(ListCounting, CountBracketedItemsFindsTheClosingParenthesis) {
  struct Case {
    std::string text;  // the text after an opening parenthesis
    int count;
    std::size_t closing;  // meaningful when count >= 0
  };
  const std::vector<Case> cases = {
      {"1,2)", 2, 3},   {")", 0, 0},          {")X", 0, 0},         {" )", 1, 1},
      {"1", -1, 0},     {"", -1, 0},          {"F(1,2),3)B", 2, 8}, {"\")\",1)", 2, 5},
      {"1,2,3,4)", 4, 7}, {"(1)", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A value that is no index in these texts, so an unwanted write shows.
    std::size_t closing = 12345;
    EXPECT_EQ(countBracketedItems(c.text, &closing), c.count);
    if (c.count >= 0) {
      EXPECT_EQ(closing, c.closing);
    } else {
      EXPECT_EQ(closing, 12345u) << "no closing index when none closes";
    }
  }
}

TEST(RemoveBlanks, KeepsBlanksInsideQuotes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"A B", "AB"},
      {"  ", ""},
      {"\" A B \" C", "\" A B \"C"},
      {"X ( 1 , 2 ) ", "X(1,2)"},
      {"\"open  quote", "\"open  quote"},
      {"AB", "AB"},
      {" A \"B  C\" D \"E", "A\"B  C\"D\"E"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    std::string t = text;
    removeBlanks(t);
    EXPECT_EQ(t, expected);
    // In place within a larger text: the characters around stay as they are.
    std::string around = "<" + text + ">";
    // The span leaves out both angle brackets, so a move past either edge would change them.
    const std::string_view kept = removeBlanks(std::span<char>(around.data() + 1, text.size()));
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(kept.data(), around.data() + 1);
    EXPECT_EQ(around.front(), '<');
    EXPECT_EQ(around.back(), '>');
  }
}

TEST(IsValidName, ChecksAndRewritesTheName) {
  const std::string forty(40, 'N');
  const std::string thirtyTwo(32, 'N');
  struct Case {
    std::string text;
    bool valid;
    std::string after;
  };
  // The text is compared on success and on failure. Forty letters before "(1)" lose characters 32
  // to 39 and keep the subscript part. "A-B(1)" fails at '-' and is cut at index 3, while "(1)"
  // fails the first-letter check earlier and is not cut.
  const std::vector<Case> cases = {
      {"A", true, "A"},
      {"A_1", true, "A_1"},
      {"A B ", true, "AB"},
      {"X ( 1 , 2 )", true, "X(1,2)"},
      {forty, true, thirtyTwo},
      {forty + "(1)", true, thirtyTwo + "(1)"},
      {"", false, ""},
      {" ", false, ""},
      {"1A", false, "1A"},
      {"_A", false, "_A"},
      {"(1)", false, "(1)"},
      {"A$", false, "A$"},
      // A failed character check leaves the text cut at its '('.
      {"A-B(1)", false, "A-B"},
      {"A.B", false, "A.B"},
      // The predefined constants are compared with the whole text.
      {"TRUE", false, "TRUE"},
      {"TRUE ", false, "TRUE"},
      {"FALSE", false, "FALSE"},
      {"TRUEX", true, "TRUEX"},
      {"TRUE(1)", true, "TRUE(1)"},
      {"\xC4X", false, "\xC4X"},  // a letter is an ASCII letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string t = c.text;
    EXPECT_EQ(isValidName(t), c.valid);
    EXPECT_EQ(t, c.after);
  }
}

// A pass-1 context with INTEGER A and INTEGER GRID(2,3), console captured.
class VariableReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context.reset(1);
    std::string list = "A,GRID(2,3)";
    // A failed declaration ends the setup before the lookups below are dereferenced.
    ASSERT_EQ(declareVariables(testing::at(context, NoLineNumber, 1), 4, list), 0);
    a = context.variableNamed("A")->number;
    grid = context.variableNamed("GRID")->number;
    environment.console.captureInto(&output);
  }

  std::vector<std::int16_t> words() const { return testing::codeWordsOf(context); }

  // Must stay above context, which is constructed from it: members are initialised in declaration
  // order.
  Environment environment;

  CompileContext context{environment};
  std::string output;
  std::int16_t a = 0;
  std::int16_t grid = 0;
};

// The words of GRID(A,A) read as 2, 2 for its number and subscript count, then 1, 0, 0 for each
// subscript: the number of A, its count of 0 and the end word. The message ARRAY:2:3 gives the
// declared count, then the passed one.
TEST_F(VariableReferenceTest, CompilesNumberCountAndSubscripts) {
  struct Case {
    std::string item;
    int pass;
    int result;
    std::vector<std::int16_t> words;  // A is variable 1, GRID variable 2
    std::string console;
  };
  const std::vector<Case> cases = {
      {"A", 1, 0, {1, 0}, ""},
      {"GRID(A,A)", 1, 0, {2, 2, 1, 0, 0, 1, 0, 0}, ""},
      {"GRID ( A , A )", 1, 0, {2, 2, 1, 0, 0, 1, 0, 0}, ""},
      // Surplus subscripts are ignored, with a warning in pass 1 only.
      {"GRID(A,A,A)", 1, 0, {2, 2, 1, 0, 0, 1, 0, 0},
       "\n\nWarning in line number 7  \nToo many arguments passed (ARRAY:2:3)  "},
      {"GRID(A,A,A)", 2, 0, {2, 2, 1, 0, 0, 1, 0, 0}, ""},
      {"A(A)B", 1, 0, {1, 0},
       "\n\nWarning in line number 7  \nToo many arguments passed (ARRAY:0:1)  "},
      {"GRID(A)", 1, 1, {}, "\n\nError in line number 7  \nNot enough arguments passed (ARRAY:2:1)  "},
      {"GRID", 2, 1, {}, "\n\nError in line number 7  \nNot enough arguments passed (ARRAY:2:0)  "},
      {"B(1)", 1, 1, {}, "\n\nError in line number 7  \nVariable not found (B(1))  "},
      {"1", 1, 1, {}, "\n\nError in line number 7  \nIllegal variable name (1)  "},
      {"A-B(1)", 1, 1, {}, "\n\nError in line number 7  \nIllegal variable name (A-B)  "},
      {"TRUE", 1, 1, {}, "\n\nError in line number 7  \nIllegal variable name (TRUE)  "},
      // Bare names, blanks at their edges, long names cut to 32 characters.
      {" A ", 1, 0, {1, 0}, ""},
      {"A B", 1, 1, {}, "\n\nError in line number 7  \nVariable not found (AB)  "},
      {" Q", 1, 1, {}, "\n\nError in line number 7  \nVariable not found (Q)  "},
      {std::string(40, 'Q'), 1, 1, {},
       "\n\nError in line number 7  \nVariable not found (" + std::string(32, 'Q') + ")  "},
      {" TRUE ", 1, 1, {}, "\n\nError in line number 7  \nIllegal variable name (TRUE)  "},
      {"", 1, 1, {}, "\n\nError in line number 7  \nIllegal variable name ()  "},
      {"A\"B C\"", 1, 1, {}, "\n\nError in line number 7  \nIllegal variable name (A\"B C\")  "},
  };
  // The expected words contain these numbers literally, so other numbering would make the rows
  // meaningless.
  ASSERT_EQ(a, 1);
  ASSERT_EQ(grid, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item + " pass " + std::to_string(c.pass));
    context.code().restart(false);  // a reset for pass 1 would drop the variables
    output.clear();
    // A copy, so that the second compile below starts from the item as the table has it.
    std::string item = c.item;
    EXPECT_EQ(compileVariableReference(testing::at(context, 7, c.pass), item, false), c.result);
    // The words of a failing row are left empty in the table and are not compared.
    if (c.result == 0) {
      EXPECT_EQ(words(), c.words);
    }
    EXPECT_EQ(output, c.console);

    // The form for an item left as it is compiles the same.
    context.code().restart(false);
    output.clear();
    EXPECT_EQ(compileVariableReference(testing::at(context, 7, c.pass), std::string_view(c.item)), c.result);
    if (c.result == 0) {
      EXPECT_EQ(words(), c.words);
    }
    EXPECT_EQ(output, c.console);
  }
}

// The subscript part is ignored for the lookup but shown in the message. With true as the last
// argument the failed lookup of "grid" writes nothing; with false the failed lookup of "NONE(1)"
// reports an error.
TEST_F(VariableReferenceTest, FindVariableLooksUpTheNamePartOnly) {
  EXPECT_EQ(findVariable(testing::at(context, 3, context.pass()), "GRID(1,2)", false)->number, grid);
  EXPECT_EQ(findVariable(testing::at(context, 3, context.pass()), "grid", true), nullptr);  // exact comparison
  EXPECT_EQ(output, "");
  EXPECT_EQ(findVariable(testing::at(context, 3, context.pass()), "NONE(1)", false), nullptr);
  EXPECT_EQ(output, "\n\nError in line number 3  \nVariable not found (NONE(1))  ");
}

}  // namespace
}  // namespace zolc
