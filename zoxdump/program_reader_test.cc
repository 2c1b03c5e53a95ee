/*
 * Tests decoding from the opcode lookups up to whole files. The lookups must map a word to its
 * statement or operator and refuse words that have none. The sample is then decoded intact, cut at
 * each length, randomly altered, and given counts larger than its code. The damaged copies pass
 * through one shared helper that runs reader, checker, text listing and JSON on the same bytes and
 * requires their verdicts to agree.
 */
#include "program/program_reader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "program/program_checker.h"
#include "zoxdump/program_listing.h"
#include "zoxdump/test_programs.h"

namespace zolc::program {
namespace {

using zoxdump::testing::Bytes;
using zoxdump::testing::sampleProgram;

TEST(ZoxdumpReader, SharedOpcodesDecodeByTheirFirstStatementRow) {
  const std::vector<std::pair<std::int16_t, std::string_view>> names = {
      {30, "DELETE"}, {83, "POKE"},  {73, "WAIT FOR"}, {8, "LET"},  {1, "END"},
      {11, "IF"},     {7, "GOTO"},   {41, "GOSUB"},    {9, "PRINT"}, {111, "PAGEOFF"},
  };
  for (const auto& [opcode, keyword] : names) {
    const StatementEntry* entry = decodingEntry(opcode);
    ASSERT_NE(entry, nullptr) << opcode;
    EXPECT_EQ(keywordWithoutBlank(*entry), keyword);
    EXPECT_EQ(entry->opcode, opcode);
  }
  // Opcode 11 must decode as the conditional jump, whose arguments are a condition and a target;
  // another routine would read the words after it differently.
  EXPECT_EQ(decodingEntry(11)->routine, StatementRoutine::Conditional);
  // Opcodes no statement writes: block ends, FOR, declarations, and beyond the table.
  for (const std::int16_t opcode : {0, -2, -4, -7, 112, 32767, -32768}) {
    EXPECT_EQ(decodingEntry(opcode), nullptr) << opcode;
  }
}

TEST(ZoxdumpReader, ExpressionOpcodesFollowTheExpressionTable) {
  EXPECT_EQ(operandCount(expressionRowOfOpcode(-3)), 1);   // one-operand minus
  EXPECT_EQ(operandCount(expressionRowOfOpcode(-16)), 1);  // !
  EXPECT_EQ(operandCount(expressionRowOfOpcode(-9)), 2);
  EXPECT_EQ(operandCount(expressionRowOfOpcode(-23)), 3);  // MID(
  EXPECT_EQ(operandCount(expressionRowOfOpcode(-159)), 4);  // SCRTEXT(
  // For an opcode without an operator the row is -1, which callers must test before using it as an
  // index.
  for (const std::int16_t opcode : {-1, -19, 0, -162, -20000}) {
    EXPECT_EQ(expressionRowOfOpcode(opcode), -1) << opcode;
  }
}

TEST(ZoxdumpReader, SampleDecodesCompletely) {
  const ProgramImage image = readProgram(sampleProgram().bytes());
  ASSERT_TRUE(image.complete());
  EXPECT_EQ(image.variables.size(), 5u);
  EXPECT_EQ(image.codeOffset, zoxdump::testing::SampleCodeOffset);
  ASSERT_EQ(image.statements.size(), 9u);
  // Statement 3 is PRINTLN [2] "HI", V2(V1). Its second argument is the array element, whose node
  // holds the variable number 2 as its word and the one subscript as an operand.
  const Statement& printLine = image.statements[3];
  EXPECT_EQ(printLine.position(), 34);
  EXPECT_EQ(printLine.count, 2);
  ASSERT_EQ(printLine.arguments.size(), 2u);
  const ExpressionNode& element = image.nodes[static_cast<std::size_t>(printLine.arguments[1].node)];
  EXPECT_EQ(element.kind, NodeKind::Variable);
  EXPECT_EQ(element.word, 2);
  EXPECT_EQ(element.operands.size(), 1u);
  EXPECT_TRUE(image.isStatementStart(62));
  // Position 64 is even but holds the count word of the PRINT at 62, so being aligned is not
  // enough to be a jump target.
  EXPECT_FALSE(image.isStatementStart(64));
}

// Whatever the bytes, decoding ends in a listing or a located error.
void expectListingOrLocatedError(const Bytes& bytes) {
  const ProgramImage image = readProgram(bytes);
  const std::vector<ProgramProblem> problems = checkProgram(image);
  // Offsets may repeat but never go backwards.
  for (std::size_t i = 1; i < problems.size(); ++i) {
    ASSERT_LE(problems[i - 1].offset, problems[i].offset);
  }
  if (!image.complete()) {
    ASSERT_FALSE(problems.empty());
  }
  for (const ProgramProblem& problem : problems) {
    // An offset equal to the size is allowed, because a file that ends too early is reported at
    // its end.
    ASSERT_LE(problem.offset, bytes.size()) << problem.line();
    ASSERT_FALSE(problem.message.empty());
  }
  const std::string listing = zoxdump::formatListing(image, problems, zoxdump::ListingOptions{true});
  if (problems.empty()) {
    ASSERT_TRUE(listing.ends_with("check: valid\n"));
  } else {
    ASSERT_TRUE(listing.ends_with(" problem)\n") || listing.ends_with(" problems)\n"));
  }
  ASSERT_TRUE(nlohmann::json::accept(zoxdump::formatJson(image, problems)));
  // The one-line check must reach the same verdict as the full problem list. A failed ASSERT
  // leaves only this helper, so the calling loops carry on, and their SCOPED_TRACE tells which
  // input failed.
  const std::optional<std::string> line = checkProgramBytes(bytes);
  ASSERT_EQ(line.has_value(), !problems.empty());
  if (line) {
    ASSERT_TRUE(line->starts_with("offset ")) << *line;
  }
}

TEST(ZoxdumpReader, EveryTruncationGivesALocatedError) {
  const Bytes whole = sampleProgram().bytes();
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    SCOPED_TRACE(size);
    expectListingOrLocatedError(prefix);
    EXPECT_NE(checkProgramBytes(prefix), std::nullopt);
  }
}

TEST(ZoxdumpReader, RandomMutationsNeverCrash) {
  const Bytes whole = sampleProgram().bytes();
  std::mt19937 random(20240611);  // fixed seed: the same mutations every run
  // Gives a number from 0 to n - 1; n must not be zero, as the remainder would be undefined.
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int round = 0; round < 4000; ++round) {
    Bytes bytes = whole;
    const std::size_t edits = 1 + below(4);
    for (std::size_t e = 0; e < edits; ++e) {
      switch (below(4)) {
        case 0:  // any byte
          bytes[below(bytes.size())] = static_cast<std::uint8_t>(random());
          break;
        case 1:  // a code word, where the decoder branches most
          if (bytes.size() > zoxdump::testing::SampleCodeOffset + 1) {
            // Picks the start of a whole word counted from the code's offset. The size test above
            // leaves at least two bytes, so below gets at least 1.
            const std::size_t at = zoxdump::testing::SampleCodeOffset +
                                   2 * below((bytes.size() - zoxdump::testing::SampleCodeOffset) / 2);
            // Gives words from -170 to 129, a range where operators and statement opcodes lie
            // close together. They are stored low byte first: -20 is 0xFFEC and becomes EC FF.
            const auto word = static_cast<std::uint16_t>(static_cast<int>(below(300)) - 170);
            bytes[at] = static_cast<std::uint8_t>(word & 0xFF);
            if (at + 1 < bytes.size()) bytes[at + 1] = static_cast<std::uint8_t>(word >> 8);
          }
          break;
        case 2:  // drop a byte
          bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size())));
          break;
        default:  // insert a byte
          // The extra 1 lets the new byte also go after the last one.
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size() + 1)),
                       static_cast<std::uint8_t>(random()));
      }
      if (bytes.empty()) bytes.push_back(0);
    }
    SCOPED_TRACE(round);
    expectListingOrLocatedError(bytes);
  }
}

// The three codes promise 32767 printed items, popped variables and subscripts. The reader must
// fail exactly where the words run out, for the first code at 139 + 2 * 5 = 149, rather than read
// on or trust the count.
TEST(ZoxdumpReader, HugeCountsEndAtTheEndOfTheCode) {
  // Counts that promise far more than the code holds stop at its end.
  for (const std::vector<std::int16_t>& code :
       {std::vector<std::int16_t>{10, 32767, 4, 0, 0}, std::vector<std::int16_t>{62, 32767, 1, 0},
        std::vector<std::int16_t>{8, 2, 32767, 4, 0, 0}}) {
    zoxdump::testing::ProgramParts parts = sampleProgram();
    parts.code = code;
    const ProgramImage image = readProgram(parts.bytes());
    ASSERT_FALSE(image.complete());
    EXPECT_EQ(image.failure->offset, zoxdump::testing::SampleCodeOffset + 2 * code.size());
  }
}

}  // namespace
}  // namespace zolc::program
