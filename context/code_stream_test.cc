/*
 * Tests the code stream through its public calls: storing and rewriting words, running full,
 * closing the code and restarting for either pass. The restart tests matter most, because the
 * buffer is not cleared: they check that old words stay readable for pass 2 and read as zeros in
 * pass 1.
 */
#include "context/code_stream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace zolc {
namespace {

TEST(CodeStreamTest, WordsAreStoredLowByteFirst) {
  CodeStream code;
  ASSERT_TRUE(code.append(0x1234));
  ASSERT_TRUE(code.append(-16));
  EXPECT_EQ(code.position(), 4);
  const std::vector<std::uint8_t> bytes(code.bytes().begin(), code.bytes().end());
  // -16 is 0xFFF0 in 16 bits, hence F0 before FF.
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x34, 0x12, 0xF0, 0xFF}));
  EXPECT_EQ(code.wordAt(2), -16);

  code.patch(0, -32768);
  EXPECT_EQ(code.wordAt(0), -32768);
  EXPECT_EQ(code.bytes()[0], 0x00);
  EXPECT_EQ(code.bytes()[1], 0x80);
  EXPECT_EQ(code.position(), 4);  // a rewrite in place adds nothing

  code.dropLast();
  EXPECT_EQ(code.position(), 2);
  ASSERT_TRUE(code.append(7));
  EXPECT_EQ(code.wordAt(2), 7);
}

TEST(CodeStreamTest, FullBufferRefusesFurtherWordsAndTheEndWord) {
  CodeStream code;
  // The buffer takes 32766 / 2 = 16383 words; the loop writes 16382 of them, leaving room for
  // exactly one at position 32764.
  for (int n = 0; n < CodeBufferSize / 2 - 1; ++n) {
    ASSERT_TRUE(code.append(static_cast<std::int16_t>(n))) << n;
  }
  EXPECT_FALSE(code.full());
  ASSERT_TRUE(code.append(16382));
  EXPECT_TRUE(code.full());
  EXPECT_EQ(code.position(), 32766);
  EXPECT_EQ(code.wordAt(32764), 16382);

  EXPECT_FALSE(code.append(99));
  EXPECT_EQ(code.position(), 32766);
  EXPECT_EQ(code.wordAt(32764), 16382);
  EXPECT_FALSE(code.appendEnd());
}

TEST(CodeStreamTest, OverflowIsNoticedOncePerPass) {
  CodeStream code;
  EXPECT_FALSE(code.firstOverflowNotice());  // not full
  // Runs until an append is refused.
  while (code.append(2)) {
  }
  EXPECT_TRUE(code.firstOverflowNotice());
  EXPECT_FALSE(code.firstOverflowNotice());
  EXPECT_TRUE(code.full());

  code.restart(false);
  EXPECT_EQ(code.position(), 0);
  EXPECT_EQ(code.wordAt(0), 2);  // pass 2 writes the same places again
  while (code.append(3)) {
  }
  EXPECT_TRUE(code.firstOverflowNotice());

  code.restart(true);
  EXPECT_EQ(code.wordAt(0), 0);  // pass 1 starts from zeros
}

TEST(CodeStreamTest, EndWordClosesTheCode) {
  CodeStream code;
  ASSERT_TRUE(code.append(9));
  ASSERT_TRUE(code.appendEnd());
  EXPECT_EQ(code.position(), 4);
  EXPECT_EQ(code.wordAt(2), 1);
}

TEST(CodeStreamTest, WithoutBufferTakesNoWord) {
  CodeStream code(0);
  EXPECT_FALSE(code.allocated());
  EXPECT_FALSE(code.append(1));
  // It is the refused append that makes the stream full; before it the position was 0.
  EXPECT_TRUE(code.full());
}

// Pass 1 starts from zeros wherever it looks: past its position, over words a
// pass before it wrote, and around a rewrite beyond its position.
TEST(CodeStreamTest, PassOneSeesZerosOverEarlierWords) {
  CodeStream code;
  for (int n = 1; n <= 4; ++n) ASSERT_TRUE(code.append(static_cast<std::int16_t>(n)));
  code.dropLast();
  code.restart(false);
  // The position was 6 after dropLast, yet moving to 8 works and finds the fourth word, because
  // dropLast recorded the bytes before stepping back.
  ASSERT_TRUE(code.keepWrittenUpTo(8));
  EXPECT_EQ(code.wordAt(6), 4);  // a word taken back stays for the next pass

  code.restart(true);
  EXPECT_EQ(code.wordAt(0), 0);
  EXPECT_EQ(code.wordAt(32764), 0);
  ASSERT_TRUE(code.append(9));
  // Only bytes 0 and 1 are written in this pass, so bytes 2 to 5 are zero-filled here; otherwise
  // the earlier words 2 and 3 would reappear.
  ASSERT_TRUE(code.keepWrittenUpTo(6));
  const std::vector<std::uint8_t> bytes(code.bytes().begin(), code.bytes().end());
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{9, 0, 0, 0, 0, 0}));

  // The position is 6, so this rewrite lies ahead of it: bytes 6 to 11 are zero-filled, 12 and 13
  // take the word, and the position stays. The move to 16 then has only bytes 14 and 15 left to
  // fill.
  code.patch(12, 0x0102);
  EXPECT_EQ(code.wordAt(10), 0);
  EXPECT_EQ(code.wordAt(12), 0x0102);
  ASSERT_TRUE(code.keepWrittenUpTo(16));
  EXPECT_EQ(code.wordAt(8), 0);
  EXPECT_EQ(code.wordAt(14), 0);
  // Position 32765 is the last byte of the buffer, and a word needs two.
  EXPECT_THROW(code.patch(32765, 1), std::out_of_range);
  EXPECT_THROW(static_cast<void>(code.wordAt(-2)), std::out_of_range);
}

}  // namespace
}  // namespace zolc
