#include "context/generated_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>

namespace zolc {
namespace {

// The longest prefix with the widest numbers must fit the buffer; the hash is
// the one every other lookup of the name takes.
TEST(GeneratedName, FormsPrefixNumberAndTilde) {
  const struct {
    std::int64_t number;
    std::string_view expected;
  } cases[] = {
      {0, "~I~0~"},
      {7, "~I~7~"},
      {-5, "~I~-5~"},
      {2147483647, "~I~2147483647~"},
      {-2147483648LL, "~I~-2147483648~"},
  };
  for (const auto& c : cases) {
    const GeneratedName name("~I~", c.number);
    EXPECT_EQ(name.view(), c.expected);
    EXPECT_EQ(name.hashed().hash, hashText(c.expected));
  }
  const GeneratedName widest("~ABCDEFGHIJ~", std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(widest.view(), "~ABCDEFGHIJ~-9223372036854775808~");
  EXPECT_EQ(GeneratedName("~ENDLOOP~", 12).view(), "~ENDLOOP~12~");
  // Prefixes of other lengths, widest numbers of both signs after the longest.
  EXPECT_EQ(GeneratedName("", 42).view(), "42~");
  EXPECT_EQ(GeneratedName("~", 0).view(), "~0~");
  EXPECT_EQ(GeneratedName("~ABCDEFGHIJ~", std::numeric_limits<std::int64_t>::max()).view(),
            "~ABCDEFGHIJ~9223372036854775807~");
  EXPECT_EQ(GeneratedName("~ABCDEFGHIJ~", -1).view(), "~ABCDEFGHIJ~-1~");
}

}  // namespace
}  // namespace zolc
