#include "context/name_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace zolc {
namespace {

// Every length around the word sizes, with one byte changed at every place:
// the word-wise comparison must see each byte exactly once or more.
TEST(SameName, SeesADifferenceAtEveryPlaceOfEveryLength) {
  for (std::size_t size = 0; size <= 40; ++size) {
    std::string name;
    for (std::size_t i = 0; i < size; ++i) name.push_back(static_cast<char>('A' + i % 26));
    const std::string copy = name;  // another buffer
    SCOPED_TRACE(size);
    EXPECT_TRUE(sameName(name, copy));
    for (std::size_t at = 0; at < size; ++at) {
      for (const char changed : {'\0', '\x80', '\xff', 'a'}) {
        std::string other = name;
        other[at] = changed;
        EXPECT_FALSE(sameName(name, other)) << "byte " << at;
        EXPECT_FALSE(sameName(other, name)) << "byte " << at;
      }
    }
    EXPECT_FALSE(sameName(name, name + "A"));
    if (size > 0) {
      EXPECT_FALSE(sameName(name, std::string_view(name).substr(1)));
    }
  }
}

TEST(SameName, ComparesInsideLongerBuffers) {
  // Views into one text: equal names at different places, and a prefix.
  const std::string text = "LABEL12345LABEL12345LABEL12346";
  const std::string_view all = text;
  EXPECT_TRUE(sameName(all.substr(0, 10), all.substr(10, 10)));
  EXPECT_FALSE(sameName(all.substr(10, 10), all.substr(20, 10)));
  EXPECT_TRUE(sameName(all.substr(0, 9), all.substr(20, 9)));
  static_assert(sameName("ABCDEFGHIJ", "ABCDEFGHIJ") && !sameName("ABCDEFGHIJ", "ABCDEFGHIK"));
}

}  // namespace
}  // namespace zolc
