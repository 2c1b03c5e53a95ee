/*
 * Pins the exact text of the diff: where hunks start, join and split, how ranges are numbered and
 * how a missing final LF is marked.
 */
#include "tools/zolc_fmt/unified_diff.h"

#include <gtest/gtest.h>

namespace zolc::fmt {
namespace {

TEST(UnifiedDiff, HunksWithThreeLinesOfContextAndLinesLeftOut) {
  const std::string before = "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\n";
  // b changes, the blank line after h goes away... as a formatter does it.
  const std::string after = "a\nB\nc\nd\ne\nf\ng\nh\nj\nk\nl\n";
  // The six equal lines c to h between the two changes keep them in one hunk.
  EXPECT_EQ(unifiedDiff(before, after, "x.zos"),
            "--- x.zos\toriginal\n+++ x.zos\tformatted\n"
            "@@ -1,12 +1,11 @@\n a\n-b\n+B\n c\n d\n e\n f\n g\n h\n-i\n j\n k\n l\n");
  // Eight equal lines lie between these changes, more than twice the context of three, so there
  // are two hunks.
  const std::string far = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";
  EXPECT_EQ(unifiedDiff(far, "one\n2\n3\n4\n5\n6\n7\n8\n9\nten\n", "f"),
            "--- f\toriginal\n+++ f\tformatted\n@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n@@ -7,4 +7,4 @@\n 7\n 8\n 9\n-10\n+ten\n");
}

TEST(UnifiedDiff, EqualTextsGiveNothingAndALastLineWithoutEndIsMarked) {
  EXPECT_EQ(unifiedDiff("same\n", "same\n", "s"), "");
  EXPECT_EQ(unifiedDiff("beep", "BEEP", "s"),
            "--- s\toriginal\n+++ s\tformatted\n@@ -1 +1 @@\n-beep\n\\ No newline at end of file\n+BEEP\n"
            "\\ No newline at end of file\n");
  // A count of one is left out of the range: +1, not +1,1.
  EXPECT_EQ(unifiedDiff("a\n\n", "a\n", "s"), "--- s\toriginal\n+++ s\tformatted\n@@ -1,2 +1 @@\n a\n-\n");
}

}  // namespace
}  // namespace zolc::fmt
