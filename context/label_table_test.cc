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
    if (random() % 2 == 0) {
      const auto position = static_cast<std::int16_t>(step % 32000);
      labels.add(name, position, step, false);
      added.emplace_back(name, position);
    } else {
      const LabelEntry* found = labels.labelNamed(name);
      ASSERT_EQ(found != nullptr ? found->codePosition : -1, walked(name)) << name << " at step " << step;
    }
  }
  EXPECT_EQ(labels.size(), added.size());
}

}  // namespace
}  // namespace zolc
