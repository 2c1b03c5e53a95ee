#include "context/label_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zolc {
namespace {

TEST(LabelTableTest, FindsLabelsByExactName) {
  LabelTable labels;
  labels.add("START", 0, 3, false);
  labels.add("~LABEL~1~", 14, 7, true);

  const LabelEntry* start = labels.labelNamed("START");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->codePosition, 0);
  EXPECT_EQ(start->line, 3);
  EXPECT_FALSE(start->generated);
  EXPECT_EQ(labels.nameOf(*start), "START");
  ASSERT_NE(labels.labelNamed("~LABEL~1~"), nullptr);
  EXPECT_EQ(labels.labelNamed("~LABEL~1~")->codePosition, 14);
  EXPECT_TRUE(labels.labelNamed("~LABEL~1~")->generated);
  EXPECT_EQ(labels.labelNamed("start"), nullptr);
  EXPECT_EQ(labels.labelNamed("STAR"), nullptr);
  EXPECT_EQ(labels.labelNamed("STARTX"), nullptr);
  EXPECT_EQ(labels.labelNamed(""), nullptr);
  EXPECT_EQ(labels.size(), 2u);

  // Every entry's name ends where the next one's begins, the last the store's end.
  labels.add("", 20, 8, false);
  labels.add("END", 22, 9, false);
  EXPECT_EQ(labels.nameOf(*labels.labelNamed("~LABEL~1~")), "~LABEL~1~");
  EXPECT_EQ(labels.nameOf(*labels.labelNamed("")), "");
  EXPECT_EQ(labels.nameOf(*labels.labelNamed("END")), "END");
  EXPECT_EQ(labels.labelNamed("")->codePosition, 20);

  labels.flush();
  EXPECT_TRUE(labels.empty());
  EXPECT_EQ(labels.labelNamed("START"), nullptr);
}

// Through every growth of the index, a lookup gives what a walk of the labels
// newest first would: the newest label of that name.
TEST(LabelTableTest, LookupsMatchAWalkNewestFirst) {
  std::mt19937 random(7);
  LabelTable labels;
  std::vector<std::pair<std::string, std::int16_t>> added;
  const auto walked = [&](const std::string& name) -> int {
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
      if (it->first == name) return it->second;
    }
    return -1;
  };
  for (int step = 0; step < 20000; ++step) {
    const std::string name = std::string("L").append(std::to_string(random() % 3000));
    const auto position = static_cast<std::int16_t>(step % 32000);
    const unsigned action = random() % 4;
    if (action == 0) {
      labels.add(name, position, step, false);
      added.emplace_back(name, position);
    } else if (action == 1) {
      // Added only where the walk finds no label of that name.
      const bool absent = walked(name) == -1;
      ASSERT_EQ(labels.addIfAbsent(HashedName(name), position, step, false), absent) << name << " at step " << step;
      if (absent) added.emplace_back(name, position);
    } else {
      const LabelEntry* found = labels.labelNamed(name);
      ASSERT_EQ(found != nullptr ? found->codePosition : -1, walked(name)) << name << " at step " << step;
      if (found != nullptr) {
        ASSERT_EQ(labels.nameOf(*found), name);
      }
    }
  }
  EXPECT_EQ(labels.size(), added.size());
}

}  // namespace
}  // namespace zolc
