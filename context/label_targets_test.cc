#include "context/label_targets.h"

#include <gtest/gtest.h>

#include "context/code_stream.h"
#include "context/label_table.h"

namespace zolc {
namespace {

TEST(LabelTargets, WritesTheLabelPositionsOnceEveryLabelIsKnown) {
  CodeStream code;
  code.restart(true);
  LabelTargets targets;
  LabelTable labels;
  // GOTO LATER at 0, a generated target at 4; LATER is defined afterwards.
  ASSERT_TRUE(code.append(7));
  targets.record(code.position(), "LATER", 1, WhenMissing::StatementFails);
  ASSERT_TRUE(code.append(0));
  targets.record(code.position(), "~LABEL~1~", 1, WhenMissing::StatementFails);
  ASSERT_TRUE(code.append(0));
  EXPECT_FALSE(targets.allFoundIn(labels));
  labels.add("~LABEL~1~", 6, 1, true);
  EXPECT_FALSE(targets.allFoundIn(labels));
  labels.add("LATER", 6, 2, false);
  labels.add("OTHER", 2, 3, false);
  ASSERT_TRUE(targets.allFoundIn(labels));

  targets.writeInto(code, labels);
  EXPECT_EQ(code.wordAt(0), 7);
  EXPECT_EQ(code.wordAt(2), 6);
  EXPECT_EQ(code.wordAt(4), 6);
}

// A search that stops at a missing label, a later one that finds all, and a
// target recorded after that: each answer and write is that of the labels then.
TEST(LabelTargets, KeepsNoStaleAnswerAcrossSearchesAndNewTargets) {
  CodeStream code;
  code.restart(true);
  LabelTargets targets;
  LabelTable labels;
  labels.add("FIRST", 10, 1, false);
  ASSERT_TRUE(code.append(7));
  targets.record(code.position(), "FIRST", 1, WhenMissing::StatementFails);
  ASSERT_TRUE(code.append(0));
  targets.record(code.position(), HashedName("SECOND"), 1, WhenMissing::StatementFails);
  ASSERT_TRUE(code.append(0));
  EXPECT_FALSE(targets.allFoundIn(labels));  // FIRST found, SECOND not
  labels.add("SECOND", 12, 2, false);
  ASSERT_TRUE(targets.allFoundIn(labels));
  ASSERT_TRUE(targets.allFoundIn(labels));

  LabelTable empty;
  targets.writeInto(code, empty);  // the positions found are kept
  EXPECT_EQ(code.wordAt(2), 10);
  EXPECT_EQ(code.wordAt(4), 12);

  // A new target names a label that does not exist: the names count again.
  targets.record(code.position(), "THIRD", 1, WhenMissing::StatementFails);
  ASSERT_TRUE(code.append(0));
  EXPECT_FALSE(targets.allFoundIn(labels));
  labels.add("THIRD", 14, 3, false);
  labels.add("FIRST", 16, 4, false);  // the newest FIRST is the one found
  ASSERT_TRUE(targets.allFoundIn(labels));
  targets.writeInto(code, labels);
  EXPECT_EQ(code.wordAt(2), 16);
  EXPECT_EQ(code.wordAt(4), 12);
  EXPECT_EQ(code.wordAt(6), 14);
}

TEST(LabelTargets, LeavesWordsBeyondTheStreamAlone) {
  CodeStream code;
  code.restart(true);
  LabelTargets targets;
  LabelTable labels;
  labels.add("L", 8, 1, false);
  ASSERT_TRUE(code.append(7));
  targets.record(code.position(), "L", 1, WhenMissing::StatementFails);  // its word never appended
  targets.writeInto(code, labels);
  EXPECT_EQ(code.position(), 2);
  EXPECT_EQ(code.wordAt(2), 0);

  targets.clear();
  EXPECT_EQ(targets.size(), 0U);
  EXPECT_TRUE(targets.complete());
}

}  // namespace
}  // namespace zolc
