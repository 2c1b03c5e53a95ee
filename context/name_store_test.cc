#include "context/name_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolc {
namespace {

// Names of every length around the word sizes, appended through many
// growths: each reads back as it was, and none spills into its neighbour.
TEST(NameStore, KeepsEveryNameThroughItsGrowth) {
  NameStore store;
  std::vector<std::pair<std::size_t, std::string>> added;
  for (int round = 0; round < 30; ++round) {
    for (std::size_t length = 0; length <= 40; ++length) {
      std::string name;
      for (std::size_t i = 0; i < length; ++i) name.push_back(static_cast<char>('A' + (round + i) % 26));
      store.reserveMore(name.size());
      const std::size_t start = store.size();
      store.appendReserved(name);
      ASSERT_EQ(store.size(), start + name.size());
      added.emplace_back(start, name);
    }
  }
  for (const auto& [start, name] : added) ASSERT_EQ(store.view(start, name.size()), name);
  EXPECT_GE(store.capacity(), store.size());
  store.clear();
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(store.view(0, 0), "");
}

}  // namespace
}  // namespace zolc
