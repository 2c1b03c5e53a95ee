// The lean check must find exactly what the full checker finds first. A
// randomized comparison over valid programs changed in the ways that reach
// every rule: bytes and words overwritten with telling values, words inserted
// and removed in the code, fields of records changed, cuts and appended bytes.
#include "program/lean_program_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "driver/buffer_compile.h"
#include "program/program_checker.h"
#include "program/program_reader.h"
#include "zoxdump/test_programs.h"
#include "tests/support/test_files.h"

namespace zolc::program {
namespace {

using zoxdump::testing::Bytes;

// The valid programs the mutations start from: the hand-made sample and what
// the compiler writes for the examples and the case files.
std::vector<Bytes> compileSeedPrograms() {
  std::vector<Bytes> seeds = {zoxdump::testing::sampleProgram().bytes()};
  for (const std::filesystem::path& path : zolc::testing::sourcesIn({"examples", "tests/cases"})) {
    std::ifstream file(path, std::ios::binary);
    const std::string source{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    BufferCompileResult result = compileBuffer("TEST.ZOS", source);
    if (result.program) seeds.push_back(std::move(*result.program));
  }
  return seeds;
}

const std::vector<Bytes>& seedPrograms() {
  static const std::vector<Bytes> seeds = compileSeedPrograms();
  return seeds;
}

// Where the parts of a valid program lie.
struct Layout {
  std::vector<std::size_t> recordOffsets;
  std::size_t codeSizeOffset = 0;
  std::size_t codeOffset = 0;
  std::vector<std::size_t> statementPositions;  // code positions of the statements
};

Layout layoutOf(const Bytes& program) {
  const ProgramImage image = readProgram(program);
  Layout layout;
  for (const VariableRecordImage& record : image.variables) layout.recordOffsets.push_back(record.offset);
  layout.codeSizeOffset = image.codeSizeOffset;
  layout.codeOffset = image.codeOffset;
  for (const Statement& statement : image.statements) {
    layout.statementPositions.push_back(static_cast<std::size_t>(statement.position()));
  }
  return layout;
}

class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : random_(seed) {}

  std::size_t below(std::size_t bound) { return bound == 0 ? 0 : random_() % bound; }

  void mutate(Bytes& bytes, const Layout& layout) {
    switch (below(9)) {
      case 0:  // any byte
        if (!bytes.empty()) bytes[below(bytes.size())] = static_cast<std::uint8_t>(random_());
        break;
      case 1:  // a code word
      case 2:
        if (const std::size_t words = codeWords(bytes, layout)) {
          setWord(bytes, layout.codeOffset + 2 * below(words), tellingWord(layout));
        }
        break;
      case 3: {  // a word inserted into or taken out of the code, the code size kept or not
        const std::size_t at = layout.codeOffset + 2 * below(codeWords(bytes, layout) + 1);
        if (at > bytes.size()) break;
        if (below(2) == 0) {
          const auto word = static_cast<std::uint16_t>(tellingWord(layout));
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)});
          if (below(2) == 0) addToWord(bytes, layout.codeSizeOffset, 2);
        } else if (at + 2 <= bytes.size()) {
          bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + 2));
          if (below(2) == 0) addToWord(bytes, layout.codeSizeOffset, -2);
        }
        break;
      }
      case 4: {  // the code size or the variable count
        const std::size_t at = below(2) == 0 ? layout.codeSizeOffset : VariableCountOffset;
        static constexpr int changes[] = {-3, -2, -1, 1, 2, 3, 32767};
        if (below(4) == 0) {
          setWord(bytes, at, static_cast<int>(random_()));
        } else {
          addToWord(bytes, at, changes[below(std::size(changes))]);
        }
        break;
      }
      case 5: {  // a field of a record
        if (layout.recordOffsets.empty()) break;
        const std::size_t record = layout.recordOffsets[below(layout.recordOffsets.size())];
        static constexpr std::size_t fields[] = {0, 2, 3, 5, 7, 9, 11, 13, 15};
        const std::size_t field = record + fields[below(std::size(fields))];
        static constexpr int values[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, -1, 0x255E, 32767, 182, 181};
        if (field == record + 2 && field < bytes.size()) {
          bytes[field] = static_cast<std::uint8_t>(values[below(std::size(values))]);
        } else {
          setWord(bytes, field, values[below(std::size(values))]);
        }
        break;
      }
      case 6:  // cut short
        bytes.resize(below(bytes.size() + 1));
        break;
      case 7:  // bytes after the code
        for (std::size_t i = below(3) + 1; i > 0; --i) bytes.push_back(static_cast<std::uint8_t>(random_()));
        break;
      case 8:  // the header
        if (bytes.size() > 47) bytes[below(48)] ^= static_cast<std::uint8_t>(1u << below(8));
        break;
    }
  }

 private:
  std::size_t codeWords(const Bytes& bytes, const Layout& layout) const {
    return bytes.size() > layout.codeOffset ? (bytes.size() - layout.codeOffset) / 2 : 0;
  }

  // Words that mean something in code: variable numbers and subscript
  // counts, the end word, statement, operator and function opcodes, jump
  // targets at, beside and beyond statements, and extremes.
  int tellingWord(const Layout& layout) {
    switch (below(8)) {
      case 0: return static_cast<int>(below(6));
      case 1: return static_cast<int>(below(40)) + 1;
      case 2: return static_cast<int>(below(112));
      case 3: return -static_cast<int>(below(166));
      case 4: {
        if (layout.statementPositions.empty()) return 0;
        const auto position = static_cast<int>(
            layout.statementPositions[below(layout.statementPositions.size())]);
        static constexpr int shifts[] = {0, 0, 1, 2, -2};
        return position + shifts[below(std::size(shifts))];
      }
      case 5: return -1;
      case 6: return below(2) == 0 ? 32767 : -32768;
      default: return static_cast<std::int16_t>(random_());
    }
  }

  static void setWord(Bytes& bytes, std::size_t at, int value) {
    if (at + 2 > bytes.size()) return;
    const auto word = static_cast<std::uint16_t>(value);
    bytes[at] = static_cast<std::uint8_t>(word & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(word >> 8);
  }

  static void addToWord(Bytes& bytes, std::size_t at, int change) {
    if (at + 2 > bytes.size()) return;
    setWord(bytes, at, (bytes[at] | (bytes[at + 1] << 8)) + change);
  }

  std::mt19937 random_;
};

// "jump target 36 is not at the start of a statement" -> "jump target # is not
// at the start of a statement", to see which rules the mutations reached.
std::string problemKind(const std::string& message) {
  std::string kind;
  std::size_t start = 0;
  while (start < message.size()) {
    const std::size_t end = std::min(message.find(' ', start), message.size());
    const std::string token = message.substr(start, end - start);
    kind += std::any_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })
                ? "#"
                : token;
    if (end < message.size()) kind += ' ';
    start = end + 1;
  }
  return kind;
}

TEST(LeanProgramCheck, AgreesWithTheFullCheckerOnMutatedPrograms) {
  const std::vector<Bytes>& seeds = seedPrograms();
  ASSERT_GT(seeds.size(), 10u);
  std::vector<Layout> layouts;
  for (const Bytes& seed : seeds) {
    ASSERT_EQ(firstProblemOffset(seed), std::nullopt);
    layouts.push_back(layoutOf(seed));
  }

  Mutator mutator(20261222);
  std::size_t accepted = 0;
  std::size_t rejected = 0;
  std::set<std::string> kinds;
  for (int round = 0; round < 10000; ++round) {
    const std::size_t which = mutator.below(seeds.size());
    Bytes bytes = seeds[which];
    for (std::size_t changes = mutator.below(3) + 1; changes > 0; --changes) {
      mutator.mutate(bytes, layouts[which]);
    }
    const std::vector<ProgramProblem> problems = checkProgram(readProgram(bytes));
    const std::optional<std::size_t> lean = firstProblemOffset(bytes);
    const std::optional<std::size_t> full =
        problems.empty() ? std::nullopt : std::optional<std::size_t>(problems.front().offset);
    if (lean != full) {
      ADD_FAILURE() << "round " << round << ", seed " << which << ": lean check "
                    << (lean ? std::to_string(*lean) : "valid") << ", full checker "
                    << (problems.empty() ? "valid" : problems.front().line());
      break;
    }
    // Split where the compiler splits (before the code), next to it and anywhere.
    const std::span<const std::uint8_t> all(bytes);
    const std::size_t codeOffset = layouts[which].codeOffset;
    const std::size_t anywhere = mutator.below(bytes.size() + 1);
    for (const std::size_t cut : {codeOffset, codeOffset - 2, codeOffset + 2, anywhere}) {
      if (cut > bytes.size()) continue;
      ASSERT_EQ(firstProblemOffset(all.first(cut), all.subspan(cut)), lean)
          << "round " << round << ", cut at " << cut;
    }
    const std::optional<std::string> line = checkProgramBytes(bytes);
    EXPECT_EQ(line, problems.empty() ? std::nullopt : std::optional<std::string>(problems.front().line()));
    if (problems.empty()) {
      ++accepted;
    } else {
      ++rejected;
      kinds.insert(problemKind(problems.front().message));
    }
  }
  // The mutations keep some programs valid and reach most of the rules.
  EXPECT_GT(accepted, 250u);
  EXPECT_GT(rejected, 3500u);
  EXPECT_GE(kinds.size(), 100u) << [&] {
    std::string list;
    for (const std::string& kind : kinds) list += kind + "\n";
    return list;
  }();
}

// The ways a valid program can end early: every cut within its first and
// last 64 bytes (the header, the last statements), every third in between.
TEST(LeanProgramCheck, AgreesOnTheCutsOfAValidProgram) {
  for (const Bytes& seed : seedPrograms()) {
    for (std::size_t size = 0; size < seed.size();
         size += size < 64 || size + 64 >= seed.size() ? 1 : 3) {
      const Bytes cut(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(size));
      const std::vector<ProgramProblem> problems = checkProgram(readProgram(cut));
      ASSERT_FALSE(problems.empty());
      ASSERT_EQ(firstProblemOffset(cut), std::optional<std::size_t>(problems.front().offset))
          << "cut at " << size << ": " << problems.front().line();
    }
  }
}

}  // namespace
}  // namespace zolc::program
