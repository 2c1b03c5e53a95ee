#include "context/label_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zolc {
namespace {

std::unique_ptr<LabelEntry> entry(std::optional<std::string> name, std::int16_t position) {
  auto made = std::make_unique<LabelEntry>();
  made->name = std::move(name);
  made->codePosition = position;
  return made;
}

TEST(LabelTableTest, FindsLabelsByExactName) {
  LabelTable labels;
  ASSERT_EQ(labels.add(entry("START", 0)), 0);
  ASSERT_EQ(labels.add(entry(std::nullopt, 2)), 0);
  ASSERT_EQ(labels.add(entry("~LABEL~1~", 14)), 0);

  ASSERT_NE(labels.labelNamed("START"), nullptr);
  EXPECT_EQ(labels.labelNamed("START")->codePosition, 0);
  EXPECT_EQ(labels.labelNamed("~LABEL~1~")->codePosition, 14);
  EXPECT_EQ(labels.labelNamed("start"), nullptr);
  EXPECT_EQ(labels.labelNamed("STAR"), nullptr);
  EXPECT_EQ(labels.labelNamed(""), nullptr);
}

TEST(LabelTableTest, LabelsPushedOutOfTheCacheAreStillFound) {
  LabelTable labels;
  // Appended: GCC 12 warns falsely (-Wrestrict) on "L" + text.
  const auto name = [](int n) { return std::string("L").append(std::to_string(n)); };
  for (int n = 1; n <= 8; ++n) ASSERT_EQ(labels.add(entry(name(n), 2 * n)), 0);
  for (int n = 1; n <= 8; ++n) ASSERT_NE(labels.labelNamed(name(n)), nullptr);
  EXPECT_EQ(labels.labelNamed("L1")->codePosition, 2);

  labels.flush(FlushExplicit);
  EXPECT_TRUE(labels.empty());
  EXPECT_EQ(labels.labelNamed("L8"), nullptr);
}

}  // namespace
}  // namespace zolc
