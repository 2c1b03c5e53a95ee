/*
 * Pins down, to the byte offset and the exact words, what the checker says about valid and damaged
 * programs. The rejection cases change the parts of a sample before it is written, or alter its
 * finished bytes, and compare the one line from checkProgramBytes. The last three tests call
 * checkProgram on the decoded image instead, to see the list of problems and its order. Offsets
 * are written out as numbers, so a change to the sample's layout moves the expected lines too.
 */
#include "program/program_checker.h"

#include <gtest/gtest.h>

#include <functional>

#include "zoxdump/test_programs.h"

namespace zolc::program {
namespace {

using zoxdump::testing::Bytes;
using zoxdump::testing::numberRecord;
using zoxdump::testing::ProgramParts;
using zoxdump::testing::sampleProgram;
using zoxdump::testing::Shape;
using zoxdump::testing::stringRecord;

TEST(ZoxdumpCheck, SampleProgramIsValid) {
  // The rejection cases rest on this: a problem in the sample itself could come first and hide the
  // one a case plants.
  EXPECT_EQ(checkProgramBytes(sampleProgram().bytes()), std::nullopt);
}

TEST(ZoxdumpCheck, ProgramOfAnEmptySourceIsValid) {
  // The shape of an empty source's program: 23 predeclared variables (7
  // BOOLEAN, 2 DATE, 3 INTEGER, 11 STRING, one an array) and the END word.
  ProgramParts parts;
  // Numbers run downwards: BOOLEAN takes 23 to 17, DATE 16 and 15, INTEGER 14 to 12, the array 11
  // and the plain STRINGs 10 to 1.
  int number = 23;
  for (int i = 0; i < 7; ++i) parts.records.push_back(numberRecord(number--, TypeCode::Boolean, 0));
  for (int i = 0; i < 2; ++i) parts.records.push_back(numberRecord(number--, TypeCode::Date, 36525));
  for (int i = 0; i < 3; ++i) parts.records.push_back(numberRecord(number--, TypeCode::Integer, 0));
  // The bound of 5 adds no bytes: the record holds a shape and a single value, so it is as long as
  // the other empty STRINGs.
  parts.records.push_back(stringRecord(number--, "", Shape{1, {5, 0, 0}}));
  while (number >= 1) parts.records.push_back(stringRecord(number--, ""));
  parts.code = {1};
  const Bytes bytes = parts.bytes();
  // Header 48, variable count 2, 12 number records of 19 bytes (228), 11 empty STRING records of
  // 14 (154), code size 2 and the END word 2 make 436.
  EXPECT_EQ(bytes.size(), 436u);
  EXPECT_EQ(checkProgramBytes(bytes), std::nullopt);
}

// One damaged program and the line it must produce. The bytes come from a function, so they are
// built when the case runs, not with the table.
struct RejectionCase {
  const char* name;
  std::function<Bytes()> bytes;
  const char* line;
};

// Since the change comes before bytes() writes the file, the code size follows a replaced code
// list unless the case sets codeSize itself. With {1, 9, 1, 4} the size is 8, so the code ends at
// 139 + 8 = 147. The parts are a local copy, so no change reaches another case.
Bytes sampleWith(const std::function<void(ProgramParts&)>& change) {
  ProgramParts parts = sampleProgram();
  change(parts);
  return parts.bytes();
}

// Cuts the finished bytes, so the sizes inside still promise the full file: cut at 200, the code
// size says 78 while 200 - 139 = 61 bytes remain. A size above the sample's 217 would append zeros
// instead.
Bytes sampleCutAt(std::size_t size) {
  Bytes bytes = sampleProgram().bytes();
  bytes.resize(size);
  return bytes;
}

// Code position p of the sample is file offset 139 + p.
const std::vector<RejectionCase>& rejectionCases() {
  // The records begin at offsets 50, 66, 85, 99 and 118. Within a record the number is at +0, the
  // dimension count at +2, the bounds at +3, +5 and +7, the type code at +9 and, from +11, a
  // STRING's length and text or a number's kind word, type code and value. So record 2 has its
  // type code at 66 + 9 = 75. A cut inside a bound is reported where that bound starts: size 56
  // breaks the second bound of record 1, at 55.
  static const std::vector<RejectionCase> cases = {
      // Truncated files.
      {"CutInsideHeader", [] { return sampleCutAt(20); },
       "offset 20: file ends inside the header (48 bytes)"},
      {"CutBeforeVariableCount", [] { return sampleCutAt(49); },
       "offset 48: file ends before the variable count"},
      {"CutInsideRecord", [] { return sampleCutAt(56); },
       "offset 55: file ends inside variable record 1 of 5"},
      {"CutInsideStringText", [] { return sampleCutAt(64); },
       "offset 61: the STRING length 3 of variable record 1 of 5 runs past the end of the file"},
      {"CutInsideBound", [] { return sampleCutAt(70); },
       "offset 69: file ends inside variable record 2 of 5"},
      {"CutInsideValueImage", [] { return sampleCutAt(82); },
       "offset 81: file ends inside variable record 2 of 5"},
      {"CutBeforeCodeSize", [] { return sampleCutAt(137); },
       "offset 137: file ends before the code size"},
      {"CutInsideCode", [] { return sampleCutAt(200); },
       "offset 137: code size 78 exceeds the 61 bytes that remain"},
      {"CodeEndsInsideStatement",
       [] { return sampleWith([](ProgramParts& p) { p.code = {1, 9, 1, 4}; }); },
       "offset 147: code ends inside the PRINT statement at code position 2"},
      // Header.
      {"WrongHeader", [] { return sampleWith([](ProgramParts& p) { p.header[8] = 'p'; }); },
       "offset 8: wrong header: byte 0x70 where 0x50 belongs"},
      {"HeaderWithoutCtrlZ", [] { return sampleWith([](ProgramParts& p) { p.header[47] = 0; }); },
       "offset 47: wrong header: byte 0x00 where 0x1A belongs"},
      // Variable count and records.
      {"NegativeVariableCount",
       [] { return sampleWith([](ProgramParts& p) { p.variableCount = -1; }); },
       "offset 48: variable count -1 is negative"},
      {"BadKindWord",
       [] {
         return sampleWith([](ProgramParts& p) {
           p.records[1] = numberRecord(4, TypeCode::Integer, 1, {}, BooleanKindWord);
         });
       },
       "offset 77: variable record 2 of 5 (V4): kind word 0x2566 does not match INTEGER (0x255E)"},
      {"ImageTypeCodeDiffers",
       [] { return sampleWith([](ProgramParts& p) { p.records[1][13] = 5; }); },  // image word 2
       "offset 79: variable record 2 of 5 (V4): the value's type code 5 differs from the "
       "record's 4"},
      {"UnknownTypeCode", [] { return sampleWith([](ProgramParts& p) { p.records[1][9] = 3; }); },
       "offset 75: variable record 2 of 5 has the unknown type code 3"},
      {"StringWithoutNul",
       [] { return sampleWith([](ProgramParts& p) { p.records[0].back() = 'X'; }); },
       "offset 65: variable record 1 of 5 (V5): the STRING text has no terminating NUL"},
      {"StringLengthZero",
       [] {
         // Spelled out byte by byte because stringRecord counts the NUL, so even an empty text
         // gets length 1. The length word is at 85 + 11 = 96.
         return sampleWith([](ProgramParts& p) {
           p.records[2] = {3, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0};  // L = 0, no byte follows
         });
       },
       "offset 96: variable record 3 of 5 (V3): STRING length 0 leaves no room for the "
       "terminating NUL"},
      {"FourDimensions",
       [] { return sampleWith([](ProgramParts& p) { p.records[3][2] = 4; }); },
       "offset 101: variable record 4 of 5 (V2): dimension count 4 is outside 0 to 3"},
      {"NegativeBound",
       [] {
         return sampleWith([](ProgramParts& p) {
           p.records[3] = numberRecord(2, TypeCode::Integer, 0, Shape{1, {-1, 0, 0}});
         });
       },
       "offset 102: variable record 4 of 5 (V2): bound 1 is negative (-1)"},
      {"BoundBeyondDimensions",
       [] {
         return sampleWith([](ProgramParts& p) {
           p.records[3] = numberRecord(2, TypeCode::Integer, 0, Shape{1, {5, 2, 0}});
         });
       },
       "offset 104: variable record 4 of 5 (V2): bound 2 is 2 but the variable has 1 dimension"},
      {"TooManyElements",
       [] {
         // Subscripts start at 0, so a bound of 200 gives 201 elements and 201 * 201 = 40401. Each
         // bound alone would fit; the product does not, and it is reported at the first bound.
         return sampleWith([](ProgramParts& p) {
           p.records[3] = numberRecord(2, TypeCode::Integer, 0, Shape{2, {200, 200, 0}});
         });
       },
       "offset 102: variable record 4 of 5 (V2): 40401 elements exceed 32767"},
      {"DuplicateNumber",
       [] { return sampleWith([](ProgramParts& p) { p.records[2] = stringRecord(4, ""); }); },
       "offset 85: variable record 3 of 5 (V4): the number is already used by variable "
       "record 2"},
      // Code size.
      {"OddCodeSize", [] { return sampleWith([](ProgramParts& p) { p.codeSize = 77; }); },
       "offset 137: code size 77 is odd"},
      {"CodeSizeAboveLimit",
       [] {
         // With the sample's 39 words this makes 16384 words, so enough bytes follow the size and
         // the message about remaining bytes cannot apply. The size 32767 is odd as well, which
         // fixes that the limit is reported ahead of oddness.
         return sampleWith([](ProgramParts& p) {
           p.code.insert(p.code.begin(), 16345, 42);  // RETURN words: 32768 bytes in all
           p.codeSize = 32767;
         });
       },
       "offset 137: code size 32767 exceeds 32766"},
      {"BytesAfterCode",
       [] {
         // The code size still says 78, so the code ends at 139 + 78 = 217 and the added zeros lie
         // beyond it.
         Bytes bytes = sampleProgram().bytes();
         bytes.insert(bytes.end(), {0, 0});
         return bytes;
       },
       "offset 217: 2 bytes follow the end of the code"},
      {"NegativeCodeSize", [] { return sampleWith([](ProgramParts& p) { p.codeSize = -2; }); },
       "offset 137: code size -2 is negative"},
      // Statements.
      {"UnknownStatementOpcode",
       [] { return sampleWith([](ProgramParts& p) { p.code[15] = 0; }); },  // the 7 at 30
       "offset 169: unknown statement opcode 0 at code position 30"},
      {"DeclarationOpcodeIsNoStatement",
       [] { return sampleWith([](ProgramParts& p) { p.code[15] = -4; }); },
       "offset 169: unknown statement opcode -4 at code position 30"},
      {"CountBelowMinimum", [] { return sampleWith([](ProgramParts& p) { p.code = {9, 0, 1}; }); },
       "offset 141: count 0 of PRINT is below its minimum 1"},
      {"NegativeCountWord", [] { return sampleWith([](ProgramParts& p) { p.code[18] = -1; }); },
       "offset 175: count word -1 of PRINTLN is negative"},
      // Jump targets.
      {"OddJumpTarget", [] { return sampleWith([](ProgramParts& p) { p.code[16] = 57; }); },
       "offset 171: jump target 57 is odd"},
      {"JumpTargetPastCode", [] { return sampleWith([](ProgramParts& p) { p.code[16] = 78; }); },
       "offset 171: jump target 78 is outside the code (0 to 76)"},
      {"NegativeJumpTarget", [] { return sampleWith([](ProgramParts& p) { p.code[16] = -2; }); },
       "offset 171: jump target -2 is outside the code (0 to 76)"},
      {"JumpIntoStatement", [] { return sampleWith([](ProgramParts& p) { p.code[16] = 36; }); },
       "offset 171: jump target 36 is not at the start of a statement"},
      {"ConditionalTargetOdd", [] { return sampleWith([](ProgramParts& p) { p.code[14] = 35; }); },
       "offset 167: jump target 35 is odd"},
      // Variable references.
      {"AssignmentToMissingVariable",
       [] { return sampleWith([](ProgramParts& p) { p.code[1] = 9; }); },
       "offset 141: variable number 9 has no record"},
      {"ExpressionUsesMissingVariable",
       [] { return sampleWith([](ProgramParts& p) { p.code[3] = 6; }); },
       "offset 145: variable number 6 has no record"},
      {"MissingSubscript",  // PRINTLN [1] V2
       [] { return sampleWith([](ProgramParts& p) { p.code = {10, 1, 2, 0, 0, 1}; }); },
       "offset 145: V2 has 1 dimension but 0 subscripts"},
      {"SubscriptOnScalar",  // LET V1(1) = 1
       [] { return sampleWith([](ProgramParts& p) { p.code = {8, 1, 1, 4, 0, 0, 4, 0, 0, 1}; }); },
       "offset 143: V1 has 0 dimensions but 1 subscript"},
      {"ResultVariableWithoutRecord",  // INPUT "HI", V7
       [] { return sampleWith([](ProgramParts& p) { p.code = {15, 5, 0, 0, 7, 0, 1}; }); },
       "offset 147: variable number 7 has no record"},
      // Expressions as stack programs.
      {"OperatorWithoutOperands",
       [] { return sampleWith([](ProgramParts& p) { p.code = {8, 1, 0, -9, 0, 1}; }); },
       "offset 145: operator \"-\" needs 2 operands, 0 given"},
      {"OperatorWithOneOperand",
       [] { return sampleWith([](ProgramParts& p) { p.code = {8, 1, 0, 4, 0, -5, 0, 1}; }); },
       "offset 149: operator \"*\" needs 2 operands, 1 given"},
      {"FunctionWithoutArgument",
       [] { return sampleWith([](ProgramParts& p) { p.code = {8, 1, 0, -20, 0, 1}; }); },
       "offset 145: function LEN needs 1 argument, 0 given"},
      {"EmptyExpression", [] { return sampleWith([](ProgramParts& p) { p.code = {8, 1, 0, 0, 1}; }); },
       "offset 145: the expression leaves no value"},
      {"ParenthesisOpcodeInCode",
       [] { return sampleWith([](ProgramParts& p) { p.code = {8, 1, 0, 4, 0, -19, 0, 1}; }); },
       "offset 149: unknown operator or function opcode -19"},
      {"UnknownFunctionOpcode",
       [] { return sampleWith([](ProgramParts& p) { p.code = {8, 1, 0, -162, 0, 1}; }); },
       "offset 145: unknown operator or function opcode -162"},
      {"NegativeSubscriptCount",
       [] { return sampleWith([](ProgramParts& p) { p.code = {8, 1, -1, 4, 0, 1}; }); },
       "offset 143: subscript count -1 of V1 is negative"},
      // The END word.
      {"NoEndWord", [] { return sampleWith([](ProgramParts& p) { p.code.back() = 42; }); },
       "offset 215: the code does not end with the END word"},
      {"EmptyCode", [] { return sampleWith([](ProgramParts& p) { p.code.clear(); }); },
       "offset 139: the code holds no END word"},
  };
  return cases;
}

class ZoxdumpRejection : public ::testing::TestWithParam<RejectionCase> {};

TEST_P(ZoxdumpRejection, NamesTheOffsetAndTheProblem) {
  // An accepted program gives nullopt, which equals no line, so a case that is not rejected fails
  // here too.
  EXPECT_EQ(checkProgramBytes(GetParam().bytes()), std::optional<std::string>(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoxdumpRejection, ::testing::ValuesIn(rejectionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The language itself leaves a surplus value in two places: "!" written between
// two operands (A!B compiles to A, B, "!") and a function given more arguments
// than it takes (a warning at compile time). Such programs are what the
// compiler writes, so they pass.
TEST(ZoxdumpCheck, SurplusValuesThatTheLanguageWritesAreAccepted) {
  // The words read: 8 is LET, 1 and 0 are V1 without subscripts, 4 0 and 1 0 push V4 and V1, -16
  // is "!", 0 ends the expression and the last 1 is END. The "!" takes only V1 and V4 stays below
  // its result, so two values are left.
  const Bytes notBetweenOperands =
      sampleWith([](ProgramParts& p) { p.code = {8, 1, 0, 4, 0, 1, 0, -16, 0, 1}; });
  // V4 stays beneath the function's own result. The rule is thus at least one value, not exactly
  // one: EmptyExpression above leaves none and is rejected.
  const Bytes surplusArgument =
      sampleWith([](ProgramParts& p) { p.code = {8, 1, 0, 4, 0, -36, 0, 1}; });
  EXPECT_EQ(checkProgramBytes(notBetweenOperands), std::nullopt);
  EXPECT_EQ(checkProgramBytes(surplusArgument), std::nullopt);
}

TEST(ZoxdumpCheck, FirstProblemInFileOrderIsReported) {
  // A bad kind word in a record comes before a bad jump target in the code.
  const Bytes bytes = sampleWith([](ProgramParts& p) {
    p.code[16] = 57;
    // The last argument is the kind word. Record 5 starts at 118, so the word is at 118 + 11 =
    // 129, ahead of the jump target at 139 + 32 = 171.
    p.records[4] = numberRecord(1, TypeCode::Integer, 0, {}, 0);
  });
  const std::vector<ProgramProblem> problems = checkProgram(readProgram(bytes));
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].line(),
            "offset 129: variable record 5 of 5 (V1): kind word 0x0000 does not match INTEGER "
            "(0x255E)");
  EXPECT_EQ(problems[1].line(), "offset 171: jump target 57 is odd");
}

TEST(ZoxdumpCheck, DecodingFailureStillReportsEarlierProblems) {
  // The code stops decoding at an unknown opcode; a wrong header before it comes first.
  const Bytes bytes = sampleWith([](ProgramParts& p) {
    p.header[0] = 'k';
    p.code[15] = 200;
  });
  const std::vector<ProgramProblem> problems = checkProgram(readProgram(bytes));
  // Exactly two: the code after the unknown opcode is not decoded, so no follow-up problem, such
  // as a missing END word, joins the list.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].line(), "offset 0: wrong header: byte 0x6B where 0x4B belongs");
  EXPECT_EQ(problems[1].line(), "offset 169: unknown statement opcode 200 at code position 30");
}

TEST(ZoxdumpCheck, TargetsBeforeADecodingFailureAreStillJudged) {
  // The GOTO jumps into the PRINTLN, which was decoded before a later
  // statement failed to decode.
  const Bytes bytes = sampleWith([](ProgramParts& p) {
    // Position 36 is the count word of the PRINTLN that starts at 34. It is even and inside the
    // code, so only the known statement starts can show it to be wrong.
    p.code[16] = 36;
    p.code[31] = 300;  // the PRINT at 62 is unknown now
  });
  const std::vector<ProgramProblem> problems = checkProgram(readProgram(bytes));
  ASSERT_EQ(problems.size(), 2u);
  // A forward target can be judged only after the statements up to it are decoded, yet its problem
  // is listed by offset, 171 before 201.
  EXPECT_EQ(problems[0].line(), "offset 171: jump target 36 is not at the start of a statement");
  EXPECT_EQ(problems[1].line(), "offset 201: unknown statement opcode 300 at code position 62");
}

}  // namespace
}  // namespace zolc::program
