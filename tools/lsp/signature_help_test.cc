#include "tools/lsp/signature_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/country.h"

namespace zolc::lsp {
namespace {

// Each line is written with "|" where the cursor stands.
TEST(SignatureHelp, NamesTheCallOrStatementAndTheArgumentAtTheCursor) {
  struct Case {
    std::string line;
    std::string label;      // empty: no signature
    std::string parameter;  // the active parameter's text in the label
    int active = 0;
  };
  const std::vector<Case> cases = {
      {"X = MID(|", "MID(expr, expr, expr)", "expr", 0},
      {"X = MID(S, 2|", "MID(expr, expr, expr)", "expr", 1},
      {"X = mid ( S, 2, |", "MID(expr, expr, expr)", "expr", 2},
      {"X = MID(S, 2, 3, 4|", "MID(expr, expr, expr)", "expr", 2},
      {"X = MID(LEN(S|", "LEN(expr)", "expr", 0},
      {"X = MID(LEN(S), |", "MID(expr, expr, expr)", "expr", 1},
      {"X = MID((A + B), (C|", "MID(expr, expr, expr)", "expr", 1},
      {"X = MID(\"a, b(\", |", "MID(expr, expr, expr)", "expr", 1},
      {"X = U_NAME(|", "U_NAME()", "", 0},
      {"ANSIPOS 1, |", "ANSIPOS expr, expr", "expr", 1},
      {"PRINTLN A, B, C, |", "PRINTLN [expr [, expr ...]]", "expr", 0},
      {"PRINTLN (A, B), |", "PRINTLN [expr [, expr ...]]", "expr", 0},
      {"  DISPFILE |", "DISPFILE expr, expr", "expr", 0},
      {"PRINTLN LEN(A), |", "PRINTLN [expr [, expr ...]]", "expr", 0},
      {"PRINT|LN A", "", "", 0},
      {"|PRINTLN A", "", "", 0},
      {"PRINTLN A ' MID(|", "", "", 0},
      {"X = 1 + (|", "", "", 0},
      {"CLS |", "", "", 0},
      {"IF (A) THEN|", "", "", 0},
  };
  const Country country;
  for (const Case& c : cases) {
    std::string raw = c.line;
    const std::size_t cursor = raw.find('|');
    raw.erase(cursor, 1);
    const auto signature = signatureAt(raw, cursor, country);
    if (c.label.empty()) {
      EXPECT_FALSE(signature) << c.line << " gave " << signature->label;
      continue;
    }
    ASSERT_TRUE(signature) << c.line;
    EXPECT_EQ(signature->label, c.label) << c.line;
    if (c.parameter.empty()) {
      EXPECT_TRUE(signature->parameters.empty()) << c.line;
      continue;
    }
    ASSERT_LT(static_cast<std::size_t>(signature->activeParameter), signature->parameters.size()) << c.line;
    const auto [begin, end] = signature->parameters[static_cast<std::size_t>(signature->activeParameter)];
    EXPECT_EQ(signature->label.substr(begin, end - begin), c.parameter) << c.line;
    EXPECT_EQ(signature->activeParameter, c.active) << c.line;
  }
}

// A statement names each fixed argument once and its repeated one once.
TEST(SignatureHelp, ParametersOfEveryArgumentForm) {
  const Country country;
  const auto varargs = signatureAt("PRINT A, B, C", 13, country);
  ASSERT_TRUE(varargs);
  EXPECT_EQ(varargs->label, "PRINT expr [, expr ...]");
  EXPECT_EQ(varargs->parameters.size(), 2u);
  EXPECT_EQ(varargs->activeParameter, 1);
  const auto input = signatureAt("INPUTSTR \"?\", S, 7, 10, \"\", 0", 30, country);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->label, "INPUTSTR expr, var, expr, expr, expr, expr");
  EXPECT_EQ(input->parameters.size(), 6u);
  EXPECT_EQ(input->activeParameter, 5);
}

// Every one of a hundred thousand open parentheses is looked at: an array
// element's, none of them a call.
TEST(SignatureHelp, ALineOfAHundredThousandParentheses) {
  std::string line = "PRINTLN LEN(";
  for (int i = 0; i < 100000; ++i) line += "A(";
  const auto signature = signatureAt(line, line.size(), Country());
  ASSERT_TRUE(signature);
  EXPECT_EQ(signature->label, "LEN(expr)");
}

}  // namespace
}  // namespace zolc::lsp
