/*
 * Tests the writer from the program's name through its bytes to the file on disk. The name and
 * image tests compare results in memory; the write tests run in a temporary directory and look at
 * what is left there. Each test with a context calls reset(1), adds any variables and code words,
 * and closes the code with appendEnd() before calling the writer. The failure cases check the
 * directory as well as the result, since a failed write must leave an earlier program as it was.
 */
#include "program/program_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/environment.h"
#include "context/code_stream.h"
#include "context/compile_context.h"
#include "context/variable_creation.h"
#include "statements/declaration.h"
#include "tests/support/allocation_failures.h"
#include "tests/support/compile_harness.h"
#include "tests/support/compile_position.h"

namespace zolc::program {
namespace {

TEST(ProgramFileName, ReplacesTheExtensionOfTheFileNamePart) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"HELLO.ZOS", "HELLO.ZOX"},
      {"HELLO.V2.ZOS", "HELLO.ZOX"},
      {"HELLO.", "HELLO.ZOX"},
      {"HELLO", "HELLO.ZOX"},
      {"SRC.V1\\HELLO.ZOS", "SRC.V1\\HELLO.ZOX"},
      {"SRC.V1\\HELLO", "SRC.V1\\HELLO.ZOX"},
      {"C:HELLO.ZOS", "C:HELLO.ZOX"},
      // '/' separates directories too: the dot of .BBS is no extension.
      {"~/.BBS/MENU", "~/.BBS/MENU.ZOX"},
      {"V1.2/MENU.ZOS", "V1.2/MENU.ZOX"},
      {"A\\B.C/D", "A\\B.C/D.ZOX"},
  };
  // The name is cut at the first dot of the file-name part, so HELLO.V2.ZOS loses .V2 too. The
  // search starts after the last separator, which keeps the dot in SRC.V1 out of it; with no dot
  // found, the whole name stays and .ZOX is appended.
  for (const auto& [source, program] : cases) EXPECT_EQ(programFileName(source), program) << source;
}

// Low byte first, negative words in two's complement: -2 becomes FE FF.
void putWord(std::vector<std::uint8_t>& out, int word) {
  out.push_back(static_cast<std::uint8_t>(word & 0xFF));
  out.push_back(static_cast<std::uint8_t>((word >> 8) & 0xFF));
}

TEST(ProgramFileImage, LaysOutHeaderRecordsNewestFirstAndCode) {
  Environment environment;
  CompileContext context{environment};
  context.reset(1);
  const Value seven(TypeCode::Integer, 7);
  const Value hello(TypeCode::String, std::string_view("HI"));
  std::string flags = "FLAG(2,3)";
  std::string number = "~I~7~";
  std::string text = "~S~3~";
  // Declared first, so FLAG gets number 1 and its record comes last in the image.
  ASSERT_EQ(declareVariables(testing::at(context, 1, 1), 0, flags), 0);
  ASSERT_EQ(createVariable(context, number, 4, 0, {0, 0, 0}, &seven), 0);
  ASSERT_EQ(createVariable(context, text, 7, 0, {0, 0, 0}, &hello), 0);
  // programFileImage runs no check, so these words need not form a valid program; only their place
  // and byte order matter here.
  ASSERT_TRUE(context.code().append(60));
  ASSERT_TRUE(context.code().append(-2));
  ASSERT_TRUE(context.code().appendEnd());

  std::vector<std::uint8_t> expected(ProgramFileHeader.begin(), ProgramFileHeader.end());
  // The reader finds the variable count at the fixed offset 48, so the header text must keep
  // exactly this length.
  ASSERT_EQ(expected.size(), 48u);
  putWord(expected, 3);
  // 3: STRING, scalar, L = 3, "HI" and its NUL.
  putWord(expected, 3);
  expected.push_back(0);
  putWord(expected, 0);
  putWord(expected, 0);
  putWord(expected, 0);
  putWord(expected, 7);
  putWord(expected, 3);
  expected.insert(expected.end(), {'H', 'I', 0});
  // 2: INTEGER 7: kind word, type code, payload.
  putWord(expected, 2);
  expected.push_back(0);
  putWord(expected, 0);
  putWord(expected, 0);
  putWord(expected, 0);
  putWord(expected, 4);
  putWord(expected, 0x255E);
  putWord(expected, 4);
  expected.insert(expected.end(), {7, 0, 0, 0});
  // 1: BOOLEAN array of two dimensions; element 0 only.
  putWord(expected, 1);
  expected.push_back(2);
  // The bounds are written as declared, 2 and 3, and the unused third as 0. They span (2 + 1) * (3
  // + 1) = 12 elements, yet the record stays 19 bytes because one value image follows.
  putWord(expected, 2);
  putWord(expected, 3);
  putWord(expected, 0);
  putWord(expected, 0);
  putWord(expected, 0x2566);
  putWord(expected, 0);
  expected.insert(expected.end(), {0, 0, 0, 0});
  // The code size, then the code.
  putWord(expected, 6);
  putWord(expected, 60);
  putWord(expected, -2);
  putWord(expected, 1);

  // The code size counts bytes, not words: three words give 6.
  EXPECT_EQ(programFileImage(context), expected);
}

// A file that cannot be opened reads as an empty string, so a lost program also fails a comparison
// with "old".
std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WriteProgramFile, WritesNextToTheSourceOrLeavesEverythingAsItWas) {
  testing::TemporaryDirectory directory;
  Environment environment;
  CompileContext context{environment};
  context.reset(1);
  ASSERT_TRUE(context.code().appendEnd());
  const std::string source = directory.file("PROG.ZOS");

  // PROG.ZOS is never created: the writer uses the source only for its name.
  EXPECT_EQ(writeProgramFile(source, context), 0);
  // Header, a variable count of 0, the code size and the END word: 54 bytes, with no records
  // between.
  EXPECT_EQ(contentOf(directory.file("PROG.ZOX")).size(), 48u + 2 + 2 + 2);

  // A read-only program file is not replaced, and nothing else is left behind.
  std::ofstream(directory.file("PROG.ZOX"), std::ios::trunc) << "old";
  ::chmod(directory.file("PROG.ZOX").c_str(), 0444);
  EXPECT_NE(writeProgramFile(source, context), 0);
  EXPECT_EQ(contentOf(directory.file("PROG.ZOX")), "old");
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
    entries.push_back(entry.path().filename().string());
  }
  // The listing would also show a leftover under another name, which reading PROG.ZOX alone would
  // miss.
  EXPECT_EQ(entries, std::vector<std::string>{"PROG.ZOX"});
  ::chmod(directory.file("PROG.ZOX").c_str(), 0644);

  // A program file name that is a directory cannot be written.
  std::filesystem::create_directory(directory.file("DIR.ZOX"));
  EXPECT_NE(writeProgramFile(directory.file("DIR.ZOS"), context), 0);
}

// The image is checked before it is written: one the checker rejects is not
// written, and the previous program stays.
TEST(WriteProgramFile, ImageThatFailsTheCheckIsNotWritten) {
  testing::TemporaryDirectory directory;
  Environment environment;
  CompileContext context{environment};
  context.reset(1);
  // GOTO 3 (an odd target), END
  for (const std::int16_t word : {7, 3}) ASSERT_TRUE(context.code().append(word));
  // Positions count bytes and words take two, so END stands at 4 and target 3 falls inside the
  // word at 2.
  ASSERT_TRUE(context.code().appendEnd());
  std::ofstream(directory.file("PROG.ZOX"), std::ios::binary) << "old";

  // The check comes before ProgramOutput is created, so the old program is not touched at all.
  EXPECT_NE(writeProgramFile(directory.file("PROG.ZOS"), context), 0);
  EXPECT_EQ(contentOf(directory.file("PROG.ZOX")), "old");
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
    entries.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(entries, std::vector<std::string>{"PROG.ZOX"});
}

// Memory that runs out while the image is built is reported as message 1,
// like every other allocation failure, and nothing is written.
TEST(WriteProgramFile, OutOfMemoryForTheImageReportsMessage1) {
  testing::TemporaryDirectory directory;
  Environment environment;
  std::string output;
  environment.console.captureInto(&output);
  CompileContext context{environment};
  context.reset(1);
  std::string names = "BIG";
  ASSERT_EQ(declareVariables(testing::at(context, 1, 1), static_cast<int>(TypeCode::String), names), 0);
  constexpr std::size_t TextSize = 8 << 20;
  // The text is put straight into the record's initial value, which programHead measures when it
  // sizes its buffer.
  Value* initial = context.variableNamed("BIG")->initialElement();
  ASSERT_NE(initial, nullptr);
  *initial = Value(TypeCode::String, std::string(TextSize, 'x'));
  ASSERT_TRUE(context.code().appendEnd());

  // Switched on only after the text exists, so the request that fails is the head buffer: 8388608
  // bytes of text and 66 more for the header, the counts and the record's other fields.
  testing::failAllocationsFrom(TextSize);
  const int result = writeProgramFile(directory.file("PROG.ZOS"), context);
  // Ended before the expectations, so that only the call under test runs with failing allocations.
  testing::stopFailingAllocations();
  EXPECT_NE(result, 0);
  // The whole captured output is compared, so a second message would fail the test too.
  EXPECT_EQ(output, "\n\nUnable to allocate memory (PROGRAM FILE).  ");
  EXPECT_FALSE(std::filesystem::exists(directory.file("PROG.ZOX")));
}

}  // namespace
}  // namespace zolc::program
