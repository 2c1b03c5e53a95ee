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
  targets.record(code.position(), "LATER");
  ASSERT_TRUE(code.append(0));
  targets.record(code.position(), "~LABEL~1~");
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

TEST(LabelTargets, LeavesWordsBeyondTheStreamAlone) {
  CodeStream code;
  code.restart(true);
  LabelTargets targets;
  LabelTable labels;
  labels.add("L", 8, 1, false);
  ASSERT_TRUE(code.append(7));
  targets.record(code.position(), "L");  // its word never appended
  targets.writeInto(code, labels);
  EXPECT_EQ(code.position(), 2);
  EXPECT_EQ(code.wordAt(2), 0);

  targets.clear();
  EXPECT_EQ(targets.size(), 0U);
  EXPECT_TRUE(targets.complete());
}

}  // namespace
}  // namespace zolc
