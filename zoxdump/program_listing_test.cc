/*
 * Pins the exact text and JSON that decoded program files are shown as. The tests take the bytes
 * of a known sample, often with a word or record replaced, decode them with readProgram, let
 * checkProgram collect the problems, and compare the result with literal text or parsed JSON; the
 * expression and statement tests render straight from the decoded image. Code is edited by word
 * but shown by byte position, so code[n] stands at position 2n, and in the sample a file offset is
 * 139 plus that position.
 */
#include "zoxdump/program_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>

#include "program/program_checker.h"
#include "zoxdump/test_programs.h"

namespace zolc::zoxdump {

using namespace program;
namespace {

using testing::Bytes;
using testing::numberRecord;
using testing::ProgramParts;
using testing::sampleProgram;
using testing::Shape;
using testing::stringRecord;


// The problems come from the same image that is listed, so their offsets fit its records and
// statements. Damaged bytes may be passed as well: the failure travels in the image and the
// problem list, and a listing is still made.
std::string listingOf(const Bytes& bytes, ListingOptions options = {}) {
  const ProgramImage image = readProgram(bytes);
  return formatListing(image, checkProgram(image), options);
}

// Positions advance by two bytes per code word: LET takes 6 words and so ends at 12, the IF takes
// 9 and ends at 30. The IF jumps when its condition is false, so V1 > 1 leads to L34, and
// otherwise the GOTO at 30 skips the PRINTLN. V4 and V5 appear as 1 and "HI" because they are
// scalars with non-default values, while V3 holds the default and keeps its name.
TEST(ZoxdumpListing, SampleProgramWithBlockIfAndGosub) {
  EXPECT_EQ(listingOf(sampleProgram().bytes()),
            "header: \"Korvane Programming Language Executable  1.00\\r\\n\\x1a\" valid\n"
            "variables: 5\n"
            "  V5      STRING   scalar       = \"HI\"\n"
            "  V4      INTEGER  scalar       = 1\n"
            "  V3      STRING   scalar       = \"\"\n"
            "  V2      INTEGER  (5)          = 0\n"
            "  V1      INTEGER  scalar       = 0\n"
            "code: 78 bytes at offset 139\n"
            "      0  LET V1 = 1\n"
            "     12  IF NOT (!(V1 > 1)) GOTO L34\n"
            "     30  GOTO L56\n"
            "L34:\n"
            "     34  PRINTLN [2] \"HI\", V2(V1)\n"
            "L56:\n"
            "     56  GOSUB L62\n"
            "     60  END\n"
            "L62:\n"
            "     62  PRINT [1] LEN(V3)\n"
            "     74  RETURN\n"
            "     76  END\n"
            "check: valid\n");
}

// The words are the statement's whole encoding. In the IF, 1 0 and 4 0 are the scalars V1 and V4,
// -14 is > and -16 is !, the 0 ends the expression and 34 is the target.
TEST(ZoxdumpListing, WordsStandBesideTheirStatements) {
  const std::string listing = listingOf(sampleProgram().bytes(), ListingOptions{true});
  EXPECT_NE(listing.find("     12  IF NOT (!(V1 > 1)) GOTO L34  ; 11 1 0 4 0 -14 -16 0 34\n"),
            std::string::npos);
  EXPECT_NE(listing.find("     34  PRINTLN [2] \"HI\", V2(V1)  ; 10 2 5 0 0 2 1 1 0 0 0\n"),
            std::string::npos);
  EXPECT_NE(listing.find("     76  END  ; 1\n"), std::string::npos);
}

// Two separate faults, one in a record and one in the code, must each appear directly below the
// line they concern. The GOTO's target is word 16, so its offset is 139 + 32 = 171. A target that
// names no statement is written with ? and gets no label line.
TEST(ZoxdumpListing, ProblemsStandBesideWhatTheyConcern) {
  ProgramParts parts = sampleProgram();
  parts.code[16] = 57;  // the GOTO at 30 jumps to an odd position
  parts.records[1] = numberRecord(4, TypeCode::Integer, 1, {}, MoneyKindWord);
  const std::string listing = listingOf(parts.bytes());
  EXPECT_NE(listing.find("  V4      INTEGER  scalar       = 1\n"
                         "  ! offset 77: variable record 2 of 5 (V4): kind word 0x255A does not "
                         "match INTEGER (0x255E)\n"),
            std::string::npos);
  EXPECT_NE(listing.find("     30  GOTO ?57\n"
                         "  ! offset 171: jump target 57 is odd\n"
                         "L34:\n"),
            std::string::npos);
  EXPECT_TRUE(listing.ends_with("check: invalid (2 problems)\n"));
}

// Word 31 is position 62, hence offset 139 + 62 = 201. Decoding stops there, so 62 is no statement
// start and the GOSUB shows ?62 instead of L62, yet only the unknown opcode counts as a problem.
TEST(ZoxdumpListing, UndecodableCodeListsWhatCameBefore) {
  ProgramParts parts = sampleProgram();
  parts.code[31] = 300;  // the PRINT at 62
  const std::string listing = listingOf(parts.bytes());
  EXPECT_NE(listing.find("     56  GOSUB ?62\n"
                         "     60  END\n"
                         "  ! offset 201: unknown statement opcode 300 at code position 62\n"
                         "check: invalid (1 problem)\n"),
            std::string::npos);
}

// Each stored number is shown in the form of its type: 3723 seconds are 1 * 3600 + 2 * 60 + 3,
// thus 01:02:03, and -105 is -$1.05 with the sign before the currency mark. The smallest INTEGER
// is written as -2147483647 - 1 because 2147483648 does not fit an int, so negating it would not
// give an int constant.
TEST(ZoxdumpListing, ValuesOfEveryType) {
  ProgramParts parts;
  parts.records = {
      numberRecord(6, TypeCode::Time, 3723),
      numberRecord(5, TypeCode::Money, -105),
      numberRecord(4, TypeCode::Date, 36525, Shape{3, {1, 2, 3}}),
      numberRecord(3, TypeCode::Boolean, 1),
      stringRecord(2, std::string_view("A\"\\\x01\xE9", 5), Shape{2, {4, 0, 0}}),
      numberRecord(1, TypeCode::Integer, -2147483647 - 1),
  };
  parts.code = {1};
  const std::string listing = listingOf(parts.bytes());
  EXPECT_NE(listing.find("variables: 6\n"
                         "  V6      TIME     scalar       = 01:02:03\n"
                         "  V5      MONEY    scalar       = -$1.05\n"
                         "  V4      DATE     (1,2,3)      = 01-01-00 (day 36525)\n"
                         "  V3      BOOLEAN  scalar       = TRUE\n"
                         "  V2      STRING   (4,0)        = \"A\\\"\\\\\\x01\\xe9\"\n"
                         "  V1      INTEGER  scalar       = -2147483648\n"),
            std::string::npos)
      << listing;
  // Bytes above 127 are the characters U+0080..U+00FF; the text is ASCII.
  const std::string json = formatJson(readProgram(parts.bytes()), {});
  EXPECT_NE(json.find(R"("value": "A\"\\\u0001\u00e9")"), std::string::npos) << json;
  EXPECT_EQ(nlohmann::json::parse(json)["variables"][4]["value"], "A\"\\\x01\xC3\xA9");
}

TEST(ZoxdumpListing, JsonOfTheSample) {
  const ProgramImage image = readProgram(sampleProgram().bytes());
  const nlohmann::json json = nlohmann::json::parse(formatJson(image, checkProgram(image)));
  EXPECT_EQ(json["formatVersion"], JsonFormatVersion);
  // Returns a copy of the statement at a byte position, or a JSON null if none starts there.
  // Looking up a member of that null yields null again, so a missing statement fails the
  // comparison instead of ending the test run.
  const auto statementAt = [&](int position) {
    for (const nlohmann::json& statement : json["statements"]) {
      if (statement["position"] == position) return statement;
    }
    return nlohmann::json();
  };
  EXPECT_EQ(statementAt(12)["text"], "IF NOT (!(V1 > 1)) GOTO L34") << json.dump(1);
  EXPECT_EQ(statementAt(12)["jumpWhen"], "false");
  EXPECT_EQ(statementAt(12)["arguments"][1],
            nlohmann::json({{"kind", "target"}, {"position", 34}, {"label", "L34"}, {"valid", true}}));
  EXPECT_NE(std::find(json["labels"].begin(), json["labels"].end(),
                      nlohmann::json({{"name", "L62"}, {"position", 62}})),
            json["labels"].end());
  EXPECT_EQ(statementAt(34)["words"], nlohmann::json({10, 2, 5, 0, 0, 2, 1, 1, 0, 0, 0}));
  EXPECT_EQ(json["valid"], true);
  EXPECT_EQ(json["problems"], nlohmann::json::array());
}

// The quote put into the header would end a JSON string early if it were not escaped, and parse
// throws on malformed text. The jump problem is looked for at the back because problems are
// ordered by offset and the header's comes first.
TEST(ZoxdumpListing, JsonOfAnInvalidProgramIsWellFormed) {
  ProgramParts parts = sampleProgram();
  parts.header[3] = '"';
  parts.code[16] = 57;
  const ProgramImage image = readProgram(parts.bytes());
  const nlohmann::json json = nlohmann::json::parse(formatJson(image, checkProgram(image)));
  EXPECT_EQ(json["header"]["valid"], false);
  EXPECT_EQ(json["valid"], false);
  EXPECT_EQ(json["problems"].back(), nlohmann::json({{"offset", 171}, {"message", "jump target 57 is odd"}}))
      << json.dump(1);
}

// The sample's variables plus V6 = -1 (a literal) and the array V7(3).
ProgramParts expressionProgram(std::vector<std::int16_t> expression) {
  ProgramParts parts = sampleProgram();
  parts.records.insert(parts.records.begin(),
                       {numberRecord(7, TypeCode::Integer, 0, Shape{1, {3, 0, 0}}),
                        numberRecord(6, TypeCode::Integer, -1)});
  // The opening words are LET and the scalar V1, the closing ones the end of the expression and an
  // END statement. The tested expression is therefore argument 1 of statement 0.
  parts.code = {8, 1, 0};
  parts.code.insert(parts.code.end(), expression.begin(), expression.end());
  parts.code.insert(parts.code.end(), {0, 1});
  return parts;
}

// An expression in the stack order of the code and its expected infix text. A variable is its
// number followed by its subscript count, and negative words are operators that take the operands
// before them: 1 0 2 0 -8 is V1 + V2.
struct RenderCase {
  std::vector<std::int16_t> words;  // without the end word
  const char* text;
};

// Parentheses appear where precedence or left grouping would otherwise change the meaning: V1 - V2
// - V3 needs none, V1 - (V2 - V3) does. A negative literal is wrapped as an operand but not when
// it stands alone. For broken stacks, a missing operand reads ?, leftover values are joined in
// braces, and a word without an operator row appears as # and its number.
TEST(ZoxdumpListing, ExpressionsReadInfixWithTheParenthesesTheyNeed) {
  const std::vector<RenderCase> cases = {
      {{1, 0, 2, 0, 3, 0, -5, -8}, "V1 + V2 * V3"},
      {{1, 0, 2, 0, -8, 3, 0, -5}, "(V1 + V2) * V3"},
      {{1, 0, 2, 0, -8, -3, 3, 0, -5}, "(-(V1 + V2)) * V3"},
      {{1, 0, 2, 0, -9, 3, 0, -9}, "V1 - V2 - V3"},
      {{1, 0, 2, 0, 3, 0, -9, -9}, "V1 - (V2 - V3)"},
      {{1, 0, 2, 0, -4, 3, 0, -4}, "V1 ^ V2 ^ V3"},
      {{1, 0, -3, 4, 0, -4}, "(-V1) ^ 1"},
      {{1, 0, 4, 0, -4, -3}, "-(V1 ^ 1)"},
      {{1, 0, 2, 0, -10, -16}, "!(V1 == V2)"},
      {{1, 0, -16, 2, 0, -17}, "(!V1) && V2"},
      {{1, 0, 2, 0, -17, 3, 0, -18}, "V1 && V2 || V3"},
      {{1, 0, 2, 0, 3, 0, -18, -17}, "V1 && (V2 || V3)"},
      {{1, 0, 2, 0, -12, 3, 0, -10}, "V1 < V2 == V3"},
      {{1, 0, -3, -3}, "--V1"},
      {{1, 0, -2}, "+V1"},
      {{1, 0, 6, 0, -9}, "V1 - (-1)"},
      {{6, 0}, "-1"},
      {{1, 0, 2, 0, -11, 3, 0, -13, 1, 0, 1, 0, -15, -17}, "V1 != V2 <= V3 && V1 >= V1"},
      {{1, 0, -20, 4, 0, -8}, "LEN(V1) + 1"},
      {{1, 0, 4, 0, 4, 0, -23}, "MID(V1, 1, 1)"},
      {{1, 0, 2, 0, -8, -21}, "LOWER(V1 + V2)"},
      {{-36}, "DATE()"},
      {{1, 0, -112}, "PEEK(V1)"},
      {{5, 0, 4, 0, -8}, "\"HI\" + 1"},
      {{7, 1, 7, 1, 4, 0, 0, 0}, "V7(V7(1))"},
      {{2, 1, 1, 0, 4, 0, -8, 0}, "V2(V1 + 1)"},
      // What is not a well-formed stack program still reads.
      {{-9}, "? - ?"},
      {{1, 0, -5}, "? * V1"},
      {{-20}, "LEN(?)"},
      {{1, 0, 2, 0}, "{V1; V2}"},
      {{}, "{}"},
      {{1, 0, -19}, "{V1; #-19}"},
  };
  for (const RenderCase& c : cases) {
    const ProgramImage image = readProgram(expressionProgram(c.words).bytes());
    // The message is evaluated only when the assertion fails, which is when the image holds a
    // failure to read.
    ASSERT_TRUE(image.complete()) << c.text << ": " << image.failure->line();
    ASSERT_EQ(image.statements.size(), 2u) << c.text;
    EXPECT_EQ(renderExpression(image, image.statements[0].arguments[1].node), c.text);
  }
}

// Covers the argument layouts of statements: counted lists, plain expressions, variables that are
// set, and jumps. In LET V4 = 1 both sides refer to V4, but only the value side shows the literal.
// GOTO ?2 points at the statement's own second word, which is no statement start, whereas position
// 0 is one and becomes L0.
TEST(ZoxdumpListing, StatementsByRoutineKind) {
  struct StatementCase {
    std::vector<std::int16_t> words;  // one statement; an END follows
    const char* text;
  };
  const std::vector<StatementCase> cases = {
      {{8, 4, 0, 4, 0, 0}, "LET V4 = 1"},  // a statement's own variable keeps its number
      {{15, 5, 0, 0, 4, 0}, "INPUT \"HI\", V4"},
      {{51, 4, 0}, "DEC V4"},
      {{62, 2, 1, 0, 3, 0}, "POP [2] V1, V3"},
      {{61, 1, 4, 0, 0}, "PUSH [1] 1"},
      {{10, 0}, "PRINTLN [0]"},
      {{60}, "BEEP"},
      {{30, 5, 0, 0}, "DELETE \"HI\""},
      {{83, 4, 0, 0, 4, 0, 0}, "POKE 1, 1"},
      {{73, 5, 0, 0, 1, 0, 4, 0, 0}, "WAIT FOR \"HI\", V1, 1"},
      {{11, 1, 0, 0, 0}, "IF NOT (V1) GOTO L0"},
      {{7, 0}, "GOTO L0"},
      {{41, 0}, "GOSUB L0"},
      {{7, 2}, "GOTO ?2"},
      {{1}, "END"},
  };
  for (const StatementCase& c : cases) {
    ProgramParts parts = sampleProgram();
    parts.code = c.words;
    parts.code.push_back(1);
    const ProgramImage image = readProgram(parts.bytes());
    ASSERT_TRUE(image.complete()) << c.text << ": " << image.failure->line();
    ASSERT_EQ(image.statements.size(), 2u) << c.text;
    EXPECT_EQ(renderStatement(image, image.statements[0]), c.text);
  }
}

// Recursing once per nesting level could exhaust the call stack on these inputs, in the checker as
// well as in the renderer, so both are run.
TEST(ZoxdumpListing, DeepExpressionsNeedNoDeepRecursion) {
  // Left-deep sums, long chains of one-operand minus and nested subscripts, as
  // long lines compile to, close to the code size limit.
  std::vector<std::int16_t> sum = {1, 0};
  for (int i = 0; i < 5000; ++i) sum.insert(sum.end(), {1, 0, -8});
  std::vector<std::int16_t> minus = {1, 0};
  minus.insert(minus.end(), 16000, -3);
  std::vector<std::int16_t> nested;
  for (int i = 0; i < 5000; ++i) nested.insert(nested.end(), {7, 1});
  nested.insert(nested.end(), {4, 0});
  nested.insert(nested.end(), 5000, 0);

  // The lengths follow from the text: 5001 names of two characters with 5000 " + " between them,
  // 16000 minus signs before V1, and 5000 times "V7(" and ")" around a single 1.
  const std::vector<std::pair<std::vector<std::int16_t>, std::size_t>> cases = {
      {sum, 5001 * 2 + 5000 * 3}, {minus, 16002}, {nested, 5000 * 4 + 1}};
  for (const auto& [words, length] : cases) {
    const Bytes bytes = expressionProgram(words).bytes();
    EXPECT_EQ(checkProgramBytes(bytes), std::nullopt);
    const ProgramImage image = readProgram(bytes);
    EXPECT_EQ(renderExpression(image, image.statements[0].arguments[1].node).size(), length);
  }
}

}  // namespace
}  // namespace zolc::zoxdump
