#include "context/code_stream.h"

#include <gtest/gtest.h>

#include "context/compile_context.h"

namespace zolc {
namespace {

class CodeStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { context.reset(1); }
  CompileContext context;
};

TEST_F(CodeStreamTest, WordsAreStoredLowByteFirst) {
  ASSERT_EQ(appendCodeWord(context, 0x1234), 0);
  ASSERT_EQ(appendCodeWord(context, -16), 0);
  EXPECT_EQ(context.codeSize, 4);
  EXPECT_EQ(context.codeWritePointer, 4u);
  EXPECT_EQ(context.codeBuffer[0], 0x34);
  EXPECT_EQ(context.codeBuffer[1], 0x12);
  EXPECT_EQ(context.codeBuffer[2], 0xF0);
  EXPECT_EQ(context.codeBuffer[3], 0xFF);
  EXPECT_EQ(codeWordAt(context, 2), -16);

  setCodeWordAt(context, 0, -32768);
  EXPECT_EQ(codeWordAt(context, 0), -32768);
  EXPECT_EQ(context.codeBuffer[0], 0x00);
  EXPECT_EQ(context.codeBuffer[1], 0x80);
  EXPECT_EQ(context.codeSize, 4);  // a rewrite in place adds nothing
}

TEST_F(CodeStreamTest, FullBufferRefusesFurtherWords) {
  for (int n = 0; n < CodeBufferSize / 2; ++n) {
    ASSERT_EQ(appendCodeWord(context, static_cast<std::int16_t>(n)), 0) << n;
  }
  EXPECT_EQ(context.codeSize, 32766);
  EXPECT_EQ(codeWordAt(context, 32764), 16382);

  EXPECT_EQ(appendCodeWord(context, 99), 1);
  EXPECT_EQ(context.codeSize, 32766);
  EXPECT_EQ(context.codeWritePointer, 32766u);
  EXPECT_EQ(codeWordAt(context, 32764), 16382);
}

TEST_F(CodeStreamTest, FailedAppendPinsCodeSize) {
  // One byte short of room: the append fails and pins codeSize at 32766.
  context.codeSize = 32765;
  context.codeWritePointer = 32765;
  EXPECT_EQ(appendCodeWord(context, 1), 1);
  EXPECT_EQ(context.codeSize, 32766);

  // An overflow already reported stays reported.
  context.codeSize = 32767;
  EXPECT_EQ(appendCodeWord(context, 1), 1);
  EXPECT_EQ(context.codeSize, 32767);
}

}  // namespace
}  // namespace zolc
