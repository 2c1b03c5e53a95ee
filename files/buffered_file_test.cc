/*
 * Checks that a BufferedFile turns bytes into the right lines, results and digest, first from
 * memory and then from files in a scratch directory. The memory tests pass openSource a source
 * that can fail at a chosen read or rewind, then drain it with readAll and compare the list.
 * Skipping is checked against reading: two files over the same bytes must agree on results, counts
 * and digest. Much input is sized around the 2048-byte fill, where a line can be split. The disk
 * tests add name matching, locks, file kinds and changes after the open.
 */
#include "files/buffered_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/compile_harness.h"

namespace zolc {
namespace {

// Bytes from memory; the read numbered failingRead (0 = first) and all later ones fail.
class MemorySource final : public ByteSource {
 public:
  // A negative failingRead means that no read fails. With rewindWorks false, rewind still goes
  // back to the first byte but reports failure, so a test can tell whether the caller heeds the
  // result.
  explicit MemorySource(std::string bytes, int failingRead = -1, bool rewindWorks = true)
      : bytes_(std::move(bytes)), failingRead_(failingRead), rewindWorks_(rewindWorks) {}

  long read(char* destination, std::size_t count) override {
    // The count goes up after the comparison: with failingRead 1 the first call compares 0 and
    // succeeds, the second compares 1 and fails. A rewind does not reset the count, so a source
    // that has begun to fail keeps failing.
    if (failingRead_ >= 0 && reads_++ >= failingRead_) return -1;
    // position_ never passes the size, so the subtraction cannot wrap. At the end n is 0, and the
    // returned 0 stands for the end of the bytes, as distinct from -1 for an error.
    const std::size_t n = std::min(count, bytes_.size() - position_);
    bytes_.copy(destination, n, position_);
    position_ += n;
    return static_cast<long>(n);
  }
  bool rewind() override {
    position_ = 0;
    return rewindWorks_;
  }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  int failingRead_;
  int reads_ = 0;
  bool rewindWorks_;
};

struct Line {
  LineResult result;
  std::string text;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
  out << "{" << static_cast<int>(line.result) << ", ";
  // Shortens long runs of one character in failure messages: 2048 times L prints as 2048 x 'L'.
  // The size test comes first, so text[0] is not looked at when the text is empty.
  if (line.text.size() > 12 && line.text.find_first_not_of(line.text[0]) == std::string::npos) {
    out << line.text.size() << " x '" << line.text[0] << "'";
  } else {
    out << '"' << line.text << '"';
  }
  return out << "}";
}

// Every line up to and including the first EndOfFile or ReadError.
std::vector<Line> readAll(BufferedFile& file, std::size_t size = 2049) {
  std::vector<Line> lines;
  // The bound turns a reader that never reports an end into a failed comparison instead of a test
  // that hangs.
  for (int guard = 0; guard < 100000; ++guard) {
    // A fresh Line starts with empty text, so an empty text beside EndOfFile shows here only that
    // nothing was put in. That readLine clears a used string is checked in EndOfFileRepeats.
    Line line{};
    line.result = file.readLine(line.text, size);
    lines.push_back(line);
    if (line.result == LineResult::EndOfFile || line.result == LineResult::ReadError) break;
  }
  return lines;
}

std::vector<Line> readAllFrom(std::string bytes, std::size_t size = 2049) {
  BufferedFile file;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns one.
  EXPECT_EQ(file.openSource(std::make_unique<MemorySource>(std::move(bytes))), 0);
  return readAll(file, size);
}

std::string run(char c, std::size_t count) { return std::string(count, c); }

// In the tables below, Ended goes with a line end found in the buffer, even one beyond the room,
// and Cut with text handed out without one, because the room or the file ran out.
constexpr LineResult Ended = LineResult::Ended;
constexpr LineResult Cut = LineResult::Cut;
constexpr LineResult Eof = LineResult::EndOfFile;
constexpr LineResult ReadError = LineResult::ReadError;

TEST(ReadLine, LineEndsAndFileEnds) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<Line> lines;
    // The room counts one more than the characters that fit: 2049 gives texts of up to 2048
    // characters, 5 gives up to 4.
    std::size_t size = 2049;
  };
  // The lengths place line ends on fill borders. 2047 characters and a CR make 2048 bytes, so the
  // LF opens the next fill and must be swallowed, while a B there must be kept. 100 + 2 + 1946 is
  // also 2048, but there the LF at the fill start has no CR before it and ends a line itself. The
  // literal with "B" after \x1a is split because B is a hex digit and would join the escape; the
  // one with a NUL needs its length of 10, or the string would stop at the NUL.
  const std::vector<Case> cases = {
      {"CR LF", "ONE\r\nTWO\r\n", {{Ended, "ONE"}, {Ended, "TWO"}, {Eof, ""}}},
      {"lone CR", "ONE\rTWO\r", {{Ended, "ONE"}, {Ended, "TWO"}, {Eof, ""}}},
      {"LF only", "ONE\nTWO\n", {{Ended, "ONE"}, {Ended, "TWO"}, {Eof, ""}}},
      {"mixed", "A\r\nB\rC\nD", {{Ended, "A"}, {Ended, "B"}, {Ended, "C"}, {Cut, "D"}, {Eof, ""}}},
      {"empty file", "", {{Eof, ""}}},
      {"empty lines", "\r\n\n\r\r\n", {{Ended, ""}, {Ended, ""}, {Ended, ""}, {Ended, ""}, {Eof, ""}}},
      {"LF CR is two line ends", "A\n\rB", {{Ended, "A"}, {Ended, ""}, {Cut, "B"}, {Eof, ""}}},
      {"last line without line end", "A\r\nB", {{Ended, "A"}, {Cut, "B"}, {Eof, ""}}},
      {"Ctrl-Z ends the file", "A\r\nB\x1a C\r\nD\r\n", {{Ended, "A"}, {Cut, "B"}, {Eof, ""}}},
      {"Ctrl-Z at a line start", "A\r\n\x1a" "B\r\n", {{Ended, "A"}, {Eof, ""}}},
      {"NUL ends the text", std::string("AB\0CD\r\nE\r\n", 10), {{Ended, "AB"}, {Ended, "E"}, {Eof, ""}}},
      {"TAB passes", "A\tB\r\n", {{Ended, "A\tB"}, {Eof, ""}}},
      {"CR LF split across a fill",
       run('a', 2047) + "\r\nNEXT\r\n",
       {{Ended, run('a', 2047)}, {Ended, "NEXT"}, {Eof, ""}}},
      {"CR LF split, LF last byte", run('a', 2047) + "\r\n", {{Ended, run('a', 2047)}, {Eof, ""}}},
      {"lone CR at a fill end", run('a', 2047) + "\rB\r\n", {{Ended, run('a', 2047)}, {Ended, "B"}, {Eof, ""}}},
      {"lone LF at a fill start ends the line",
       run('x', 100) + "\r\n" + run('b', 1946) + "\nC\r\n",
       {{Ended, run('x', 100)}, {Ended, run('b', 1946)}, {Ended, "C"}, {Eof, ""}}},
      {"5000 characters",
       run('L', 5000) + "\r\nX\r\n",
       {{Cut, run('L', 2048)}, {Cut, run('L', 2048)}, {Ended, run('L', 904)}, {Ended, "X"}, {Eof, ""}}},
      {"5000 characters, no line end",
       run('L', 5000),
       {{Cut, run('L', 2048)}, {Cut, run('L', 2048)}, {Cut, run('L', 904)}, {Eof, ""}}},
      {"3000 characters", run('M', 3000) + "\r\n", {{Cut, run('M', 2048)}, {Ended, run('M', 952)}, {Eof, ""}}},
      {"exactly 2048 at a fill start",
       run('a', 2048) + "\r\nNEXT\r\n",
       {{Cut, run('a', 2048)}, {Ended, ""}, {Ended, "NEXT"}, {Eof, ""}}},
      {"exactly 2048 across fills",
       "A\r\n" + run('b', 2048) + "\r\nC",
       {{Ended, "A"}, {Ended, run('b', 2048)}, {Ended, ""}, {Cut, "C"}, {Eof, ""}}},
      {"small room with the line end in the buffer",
       "ABCDEFG\r\nHIJ",
       {{Ended, "ABCD"}, {Ended, "EFG"}, {Cut, "HIJ"}, {Eof, ""}},
       5},
      {"small room without a line end", "ABCDEFGHIJ", {{Cut, "ABCD"}, {Cut, "EFGH"}, {Cut, "IJ"}, {Eof, ""}}, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readAllFrom(c.bytes, c.size), c.lines) << c.name;
    // skipLine reads past the same lines with the same results and digest.
    BufferedFile reading;
    BufferedFile skipping;
    ASSERT_EQ(reading.openSource(std::make_unique<MemorySource>(c.bytes)), 0);
    ASSERT_EQ(skipping.openSource(std::make_unique<MemorySource>(c.bytes)), 0);
    // The count includes the final EndOfFile, so skipLine is also asked once at the end of the
    // file and its results line up with the whole expected list.
    const std::size_t lineCount = readAll(reading, c.size).size();
    std::vector<LineResult> skipped;
    for (std::size_t i = 0; i < lineCount; ++i) skipped.push_back(skipping.skipLine(c.size));
    std::vector<LineResult> expected;
    for (const Line& line : c.lines) expected.push_back(line.result);
    EXPECT_EQ(skipped, expected) << c.name;
    EXPECT_TRUE(skipping.readDigest() == reading.readDigest()) << c.name;
  }
}

// Lines of the given lengths, each ended by end.
std::string linesOf(std::initializer_list<std::size_t> lengths, const std::string& end) {
  std::string bytes;
  char letter = 'a';
  for (const std::size_t length : lengths) {
    bytes += run(letter, length) + end;
    // The letters start again after z, so neighbouring lines hold different letters: lengths 3 and
    // 2 give aaa, then bb.
    letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1);
  }
  return bytes;
}

// skipLines reads past what readLine reads, line for line: the lines it
// reads past by their LFs alone and those it leaves to skipLine (a CR, the
// room, the last line of a fill).
TEST(SkipLines, ReadsPastTheLinesReadLineReads) {
  // Lengths run from 0 to 10 over and over. That makes 3486 characters and 700 LFs, 4186 bytes in
  // all, which is more than two fills of 2048, so short lines straddle two fill borders.
  std::string manyShort;
  for (int i = 0; i < 700; ++i) manyShort += run('s', static_cast<std::size_t>(i % 11)) + "\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty file", ""},
      {"short lines across fills", manyShort},
      {"empty lines among short ones", "A\nB\n\n\nCD\nE\n\n" + manyShort},
      {"lines near the room", linesOf({2040, 2046, 2047, 2048, 2049, 2055, 3, 4100, 2047}, "\n")},
      {"exactly the room after short lines", linesOf({5, 9, 2048, 1, 2048}, "\n")},
      {"long lines", linesOf({63, 64, 65, 200, 1500, 1999, 7}, "\n")},
      {"no line end at the end", manyShort + "TAIL"},
      {"a CR in one fill only", manyShort + "X\r\nY\rZ\n" + manyShort},
      {"CR LF split across a fill", run('a', 2047) + "\r\n" + manyShort},
      {"Ctrl-Z ends the file", manyShort + "Q\x1a" + manyShort},
      {"NUL in a line", std::string("AB\0CD\nE\n", 8) + manyShort},
      // The last LF of a fill is found a word at a time: a byte one above LF must not pass for one.
      {"bytes next to LF after line ends", manyShort + run('\x0b', 3000) + "\n\x0b\x0b\n\x0b\x09" + manyShort},
  };
  for (const auto& [name, bytes] : cases) {
    // With size 5 the lines of more than 4 characters no longer fit, so the short-line inputs also
    // go through the case where the room runs out.
    for (const std::size_t size : {std::size_t{2049}, std::size_t{5}}) {
      BufferedFile reading;
      BufferedFile skipping;
      ASSERT_EQ(reading.openSource(std::make_unique<MemorySource>(bytes)), 0);
      ASSERT_EQ(skipping.openSource(std::make_unique<MemorySource>(bytes)), 0);
      // readAll records at least one result, so taking one off cannot wrap; the empty file gives 1
      // - 1 = 0.
      const std::size_t lineCount = readAll(reading, size).size() - 1;  // without the EndOfFile
      std::uint64_t skipped = 0;
      EXPECT_EQ(skipping.skipLines(size, skipped), Eof) << name << ", size " << size;
      EXPECT_EQ(skipped, lineCount) << name << ", size " << size;
      EXPECT_TRUE(skipping.readDigest() == reading.readDigest()) << name << ", size " << size;
    }
  }
}

TEST(SkipLines, ReadErrorEndsTheCount) {
  std::string bytes;
  for (int i = 0; i < 600; ++i) bytes += "LINE\n";  // 3000 bytes: the second fill fails
  BufferedFile file;
  file.openSource(std::make_unique<MemorySource>(bytes, 1));
  std::uint64_t skipped = 0;
  EXPECT_EQ(file.skipLines(2049, skipped), ReadError);
  // 409 lines of 5 bytes take 2045 bytes. The remaining LIN has no line end when the read fails
  // and is not counted.
  EXPECT_EQ(skipped, 409u);  // the lines ended in the first 2048 bytes
}

TEST(ReadLine, EndOfFileRepeats) {
  BufferedFile file;
  file.openSource(std::make_unique<MemorySource>("A"));
  std::string text;
  EXPECT_EQ(file.readLine(text, 2049), Cut);
  EXPECT_EQ(file.readLine(text, 2049), Eof);
  EXPECT_EQ(file.readLine(text, 2049), Eof);
  // The string held A after the first call, so its being empty shows that readLine clears it at
  // the end of the file.
  EXPECT_EQ(text, "");
}

TEST(ReadLine, ReadErrorIsNotTheEndOfTheFile) {
  std::string bytes;
  for (int i = 0; i < 341; ++i) bytes += "LINE\r\n";
  bytes += "LIST\r\n";  // the first fill of 2048 bytes ends after "LI"
  // Guards the layout the test depends on: 341 lines of 6 bytes are 2046, and LI fills the first
  // 2048. If the fill border did not fall inside LIST, no partly read line would be at stake.
  ASSERT_EQ(bytes.find("ST\r\n"), 2048u);
  std::vector<Line> lines(341, Line{Ended, "LINE"});

  // A clean read gives every line, a failing second read ends with ReadError
  // instead of handing out the part of the line read so far.
  std::vector<Line> clean = lines;
  clean.push_back({Ended, "LIST"});
  clean.push_back({Eof, ""});
  EXPECT_EQ(readAllFrom(bytes), clean);

  std::vector<Line> failing = lines;
  failing.push_back({ReadError, ""});
  BufferedFile file;
  file.openSource(std::make_unique<MemorySource>(bytes, 1));
  EXPECT_EQ(readAll(file), failing);
  std::string text;
  // The error stays: asking again must not turn it into an end of file, which a caller would take
  // for a complete read.
  EXPECT_EQ(file.readLine(text, 2049), ReadError);
}

TEST(ReadLine, ReadErrorAtTheFirstRead) {
  BufferedFile file;
  file.openSource(std::make_unique<MemorySource>("A\r\n", 0));
  std::string text;
  EXPECT_EQ(file.readLine(text, 2049), ReadError);
  EXPECT_EQ(file.readLine(text, 2049), ReadError);
}

TEST(ReadLine, RewindStartsOver) {
  BufferedFile file;
  file.openSource(std::make_unique<MemorySource>(run('a', 2047) + "\r\nB\x1aZ"));
  const std::vector<Line> first = readAll(file);
  // Taken as a copy before the rewind. The second pass must reach the same value, so rewinding has
  // to start the digest over instead of adding the same bytes twice.
  const ReadDigest firstDigest = file.readDigest();
  file.rewindFile();
  EXPECT_EQ(readAll(file), first);
  EXPECT_EQ(first.size(), 3u);
  EXPECT_EQ(file.readDigest(), firstDigest);
}

// The digest covers the bytes the fills handed out (up to a Ctrl-Z), so two
// passes over other bytes, even of the same length or differing in one byte
// of a whole word, tell apart.
TEST(ReadLine, ReadDigestCoversTheBytesReadBeforeControlZ) {
  // The digest grows with the fills, so the file is read to its end before the digest is taken.
  const auto digestOf = [](std::string bytes) {
    BufferedFile file;
    file.openSource(std::make_unique<MemorySource>(std::move(bytes)));
    readAll(file);
    return file.readDigest();
  };
  EXPECT_EQ(digestOf("").length, 0u);
  EXPECT_EQ(digestOf("").hash, ReadDigest{}.hash);
  EXPECT_EQ(digestOf(run('a', 5000)).length, 5000u);
  EXPECT_EQ(digestOf("A\r\n\x1a" "after"), digestOf("A\r\n\x1a" "other"));
  EXPECT_NE(digestOf("GOTO L1\r\n"), digestOf("GOTO L2\r\n"));
  EXPECT_NE(digestOf("A\r\n"), digestOf("A\r\nB\r\n"));
  // The differing byte is at offset 4000, in the second fill, and the lengths are equal, so just
  // the hash can tell the two apart, and it has to carry across fills.
  EXPECT_NE(digestOf(run('a', 4000) + "b" + run('a', 999)), digestOf(run('a', 4000) + "c" + run('a', 999)));
  EXPECT_EQ(digestOf("a").hash, 0xaf63dc4c8601ec8cu);  // FNV-1a 64 of "a"
}

// The source is back at its first byte and could be read again, so the ReadError can come from
// nothing but the failed rewind. Without it, a second pass might start at an unknown place.
TEST(ReadLine, FailedRewindIsAReadError) {
  BufferedFile file;
  file.openSource(std::make_unique<MemorySource>("A\r\n", -1, false));
  readAll(file);
  file.rewindFile();
  std::string text;
  EXPECT_EQ(file.readLine(text, 2049), ReadError);
}

TEST(ReadLine, ClosedFileHoldsNothing) {
  BufferedFile file;
  EXPECT_FALSE(file.isOpen());
  file.openSource(std::make_unique<MemorySource>("A\r\n"));
  EXPECT_TRUE(file.isOpen());
  EXPECT_EQ(file.closeBuffered(), 0);
  EXPECT_FALSE(file.isOpen());
  std::string text;
  EXPECT_EQ(file.readLine(text, 2049), Eof);
  // Closing a file that is already closed succeeds and does nothing harmful to the result: it is 0
  // again.
  EXPECT_EQ(file.closeBuffered(), 0);
}

class BufferedFileOnDisk : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = directory + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the path is returned. An existing file of that name is emptied first.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Must stay declared before directory, whose initializer calls scratch.path(); members are
  // initialized in the order of their declaration.
  testing::TemporaryDirectory scratch;
  const std::string directory = scratch.path();
};

TEST_F(BufferedFileOnDisk, OpensTheLowerCaseFileByItsUpperCaseName) {
  write("hello.zos", "PRINT A\r\nEND\n");
  BufferedFile file;
  ASSERT_EQ(file.openBuffered(directory + "/HELLO.ZOS", Country()), 0);
  EXPECT_EQ(readAll(file), (std::vector<Line>{{Ended, "PRINT A"}, {Ended, "END"}, {Eof, ""}}));
  file.rewindFile();
  std::string text;
  EXPECT_EQ(file.readLine(text, 2049), Ended);
  EXPECT_EQ(text, "PRINT A");
}

// A file on disk is read ahead in large pieces; its lines must be those of
// the same bytes read fill by fill, across piece ends that fall inside a CR LF,
// a long line or a quoted text, and again after a rewind.
TEST_F(BufferedFileOnDisk, LargeFileGivesTheLinesOfItsBytes) {
  std::string bytes;
  std::uint32_t state = 12345;
  // A fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
  // arithmetic wraps at 32 bits by definition, and the shift drops the low bits, which repeat
  // after short periods in such a generator.
  auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
  const std::vector<std::string> pieces = {"PRINT \"A B\"", "\r\n", "\n", "\r", std::string(1, '\0'), "X",
                                           std::string(2100, 'L'), "\t ' comment", "\xe4\xf6"};
  while (bytes.size() < 140000) bytes += pieces[next() % pieces.size()];
  // A CR LF split at each multiple of the read-ahead piece and of the fill.
  for (std::size_t at : {std::size_t{32767}, std::size_t{65535}, std::size_t{2047}}) bytes.replace(at, 2, "\r\n");
  const std::string path = write("large.zos", bytes);
  BufferedFile file;
  ASSERT_EQ(file.openBuffered(path, Country()), 0);
  const std::vector<Line> expected = readAllFrom(bytes);
  // Makes sure the pieces produced a fair number of lines, so that the comparison below has
  // something to compare.
  ASSERT_GT(expected.size(), 150u);
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(readAll(file), expected) << "pass " << pass;
    file.rewindFile();
  }
}

// The open must ask for read access alone: for an ordinary user, asking to write would be refused
// on this mode.
TEST_F(BufferedFileOnDisk, ReadOnlyFileOpens) {
  const std::string path = write("ro.zos", "X\r\n");
  ::chmod(path.c_str(), 0444);
  BufferedFile file;
  EXPECT_EQ(file.openBuffered(path, Country()), 0);
}

TEST_F(BufferedFileOnDisk, MissingFileAndDirectoryDoNotOpen) {
  std::filesystem::create_directory(directory + "/dir.zos");
  BufferedFile file;
  EXPECT_EQ(file.openBuffered(directory + "/MISSING.ZOS", Country()), -1);
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.openError(), "No such file or directory");
  EXPECT_EQ(file.openBuffered(directory + "/dir.zos", Country()), -1);
  // Here the name matches dir.zos through the case-insensitive search, so a directory must be
  // refused on that way in as well.
  EXPECT_EQ(file.openBuffered(directory + "/DIR.ZOS", Country()), -1);
  EXPECT_FALSE(file.isOpen());
}

TEST_F(BufferedFileOnDisk, ExclusivelyLockedSourceDoesNotOpen) {
  const std::string path = write("locked.zos", "X\r\n");
  // flock locks belong to the open file description, so this second open conflicts with the
  // BufferedFile's own even though both are in one process.
  const int other = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  BufferedFile file;
  EXPECT_EQ(file.openBuffered(path, Country()), -1);
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.openError(), "locked by another process");
  ::flock(other, LOCK_UN);
  ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);  // other readers are welcome
  EXPECT_EQ(file.openBuffered(path, Country()), 0);
  ::close(other);
}

// A device or a pipe has no end of its own (/dev/zero would give empty lines
// for ever, a FIFO would stall the open): only regular files open.
TEST_F(BufferedFileOnDisk, OnlyRegularFilesOpen) {
  const std::string fifo = directory + "/pipe.zos";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // /dev/null would end at once, yet it is refused in the same words: the kind of file decides,
  // not how reading it would go.
  for (const std::string& name : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
    BufferedFile file;
    EXPECT_EQ(file.openBuffered(name, Country()), -1) << name;
    EXPECT_FALSE(file.isOpen()) << name;
    EXPECT_EQ(file.openError(), "not a regular file") << name;
  }
}

TEST_F(BufferedFileOnDisk, OpenSourceKeepsWritersOutUntilClosed) {
  const std::string path = write("held.zos", "X\r\n");
  BufferedFile file;
  ASSERT_EQ(file.openBuffered(path, Country()), 0);
  const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // LOCK_NB makes the conflict show as an error; without it this call would wait for a lock that
  // this same thread has yet to release.
  EXPECT_NE(::flock(writer, LOCK_EX | LOCK_NB), 0);
  file.closeBuffered();
  EXPECT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
  ::close(writer);
}

// Whatever happens to the file or its name after the open shows, even when
// the bytes read are the same again; reading it, here or elsewhere, does not.
TEST_F(BufferedFileOnDisk, ChangesSinceTheOpenShow) {
  const std::string bytes = "BEEP\r\nPRINT A\r\n";
  struct Case {
    std::string name;
    std::function<void(const std::string&)> change;
    bool changed;
  };
  const auto rewrite = [](const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  };
  // Some changes leave bytes and modification time alone: a chmod or a new hard link updates the
  // status change time. Reading may update the access time, which therefore must not count as a
  // change.
  const std::vector<Case> cases = {
      {"nothing", [](const std::string&) {}, false},
      {"read by another reader", [](const std::string& path) { std::ifstream(path).get(); }, false},
      {"appended to", [](const std::string& path) { std::ofstream(path, std::ios::app) << "BEEP\r\n"; }, true},
      {"rewritten with the same bytes", [&](const std::string& path) { rewrite(path, bytes); }, true},
      {"its mode changed", [](const std::string& path) { ::chmod(path.c_str(), 0600); }, true},
      {"linked under another name", [](const std::string& path) { std::filesystem::create_hard_link(path, path + ".bak"); },
       true},
      {"another file renamed over its name",
       [&](const std::string& path) {
         // Written beside the target and then renamed, so the name leads to a different inode with
         // equal bytes while the BufferedFile still has the old one open.
         rewrite(path + ".new", bytes);
         std::filesystem::rename(path + ".new", path);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write("watched.zos", bytes);
    // Clears the link left by the hard-link case or an earlier run of it. It has to happen before
    // the open, since removing a link changes the status of the file it shares.
    std::filesystem::remove(path + ".bak");
    BufferedFile file;
    ASSERT_EQ(file.openBuffered(path, Country()), 0);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(file.file(), identityOf(status));
    EXPECT_EQ(readAll(file), readAllFrom(bytes));
    // Checked after a full read and before the change, so a true result further down comes from
    // the change itself and not from the reading.
    EXPECT_FALSE(file.changedSinceOpen());
    // Past the clock tick of the open, for file systems whose times are that coarse.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.change(path);
    EXPECT_EQ(file.changedSinceOpen(), c.changed);
  }
  // A source in memory has no file behind it, so there is no identity to give and nothing that
  // could change.
  BufferedFile memory;
  memory.openSource(std::make_unique<MemoryByteSource>(bytes));
  EXPECT_FALSE(memory.changedSinceOpen());
  EXPECT_EQ(memory.file(), std::nullopt);
}

}  // namespace
}  // namespace zolc
