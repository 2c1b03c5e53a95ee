/*
 * Checks that declared bounds turn into the right shape or leave a record without values, and that
 * the table's lookups by name and by literal text stay right while records are added, refused,
 * stripped of their names and flushed. The record tests run rows of cases under SCOPED_TRACE, so
 * that a failure names its row. The table tests fill the table through add, which moves in a
 * finished record, or through create, whose callback decides whether the record stays. Either way
 * a literal's text is set before the record is filed, because the text index reads it at that
 * moment.
 */
#include "context/variable_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zolc {
namespace {

constexpr int IntegerCode = 4;
constexpr int StringCode = 7;

// One row: the constructor's arguments first, then the fields expected of the finished record.
struct ShapeCase {
  const char* what;
  unsigned dimensionCount;
  int bound1, bound2, bound3;
  int wantDimensions;
  int wantBound1, wantBound2, wantBound3;
  int wantElements;
};

TEST(VariableRecordTest, ShapesFollowTheDeclarationRules) {
  // Bounds are inclusive, so bound 10 gives 11 elements and bounds 2 and 3 give 3 * 4 = 12. Only
  // trailing zeros are dropped: 4, 0, 0 becomes one dimension of 5, while 0, 5 keeps both and
  // gives 1 * 6. A scalar still stores its bounds, brought into range: 7, -2 and 40000 become 7, 0
  // and 32767, and elementCount stays 1.
  const std::vector<ShapeCase> cases = {
      {"scalar", 0, 0, 0, 0, 0, 0, 0, 0, 1},
      {"scalar with bounds given", 0, 7, -2, 40000, 0, 7, 0, 32767, 1},
      {"one dimension", 1, 10, 0, 0, 1, 10, 0, 0, 11},
      {"two dimensions", 2, 2, 3, 0, 2, 2, 3, 0, 12},
      {"three dimensions", 3, 1, 2, 3, 3, 1, 2, 3, 24},
      {"trailing zeros dropped", 3, 4, 0, 0, 1, 4, 0, 0, 5},
      {"all zero is a scalar", 3, 0, 0, 0, 0, 0, 0, 0, 1},
      {"zero below non-zero stays", 2, 0, 5, 0, 2, 0, 5, 0, 6},
      {"negative bound is 0", 1, -7, 0, 0, 0, 0, 0, 0, 1},
      {"negative inner bound is 0", 2, -1, 4, 0, 2, 0, 4, 0, 5},
      {"more than three dimensions", 9, 1, 1, 1, 3, 1, 1, 1, 8},
      {"exactly 32767 elements", 1, 32766, 0, 0, 1, 32766, 0, 0, 32767},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    VariableRecord record("A", 1, IntegerCode, c.dimensionCount, c.bound1, c.bound2, c.bound3);
    EXPECT_EQ(record.dimensionCount, c.wantDimensions);
    EXPECT_EQ(record.bound1, c.wantBound1);
    EXPECT_EQ(record.bound2, c.wantBound2);
    EXPECT_EQ(record.bound3, c.wantBound3);
    EXPECT_EQ(record.elementCount, c.wantElements);
    ASSERT_TRUE(record.hasValues());
    EXPECT_EQ(record.type(), TypeCode::Integer);
    // Both accessors must reach the same object, or a value set through the pointer would not be
    // the one the text index reads.
    EXPECT_EQ(record.initialElement(), &record.initialValue());
  }
}

TEST(VariableRecordTest, ShapesWithoutRepresentationGetNoValues) {
  struct Case {
    const char* what;
    unsigned dimensionCount;
    int bound1, bound2, bound3;
  };
  // The limit has to be judged on the full int bounds: 100000 cut to 16 bits would turn negative
  // and could pass as 0. In the last row the product is about 8 * 10^27, beyond even 64 bits, so
  // multiplying first and comparing afterwards would not do.
  const std::vector<Case> cases = {
      {"32768 elements", 1, 32767, 0, 0},
      {"product above the limit", 2, 255, 127, 0},  // 256 * 128 = 32768
      {"bound beyond 16 bits", 1, 100000, 0, 0},
      {"huge three dimensions", 3, 2000000000, 2000000000, 2000000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VariableRecord record("A", 1, IntegerCode, c.dimensionCount, c.bound1, c.bound2, c.bound3);
    EXPECT_FALSE(record.hasValues());
    EXPECT_EQ(record.initialElement(), nullptr);
  }
}

TEST(VariableRecordTest, InvalidTypeCodesGetNoValues) {
  // The gaps between the valid codes 0, 2, 4, 5, 7 and 8, then one code past each end.
  for (int code : {1, 3, 6, 9, -1}) {
    SCOPED_TRACE(code);
    VariableRecord record("A", 1, code, 0, 0, 0, 0);
    EXPECT_FALSE(record.hasValues());
    EXPECT_EQ(record.initialElement(), nullptr);
  }
}

TEST(VariableRecordTest, EveryTypeStartsWithItsDefault) {
  const std::vector<std::pair<int, Value>> cases = {
      {0, BooleanValue()}, {2, DateValue()},   {4, IntegerValue()},
      {5, MoneyValue()},   {7, StringValue()}, {8, TimeValue()},
  };
  for (const auto& [code, expected] : cases) {
    SCOPED_TRACE(code);
    // std::nullopt selects the constructor with the optional name, so these rows cover nameless
    // records too.
    VariableRecord record(std::nullopt, 3, code, 1, 2, 0, 0);
    ASSERT_TRUE(record.hasValues());
    EXPECT_FALSE(record.name.has_value());
    EXPECT_EQ(record.type(), expected.type());
    Value* element = record.initialElement();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->type(), expected.type());
    EXPECT_EQ(element->number(), expected.number());
    EXPECT_EQ(element->text(), expected.text());
  }
}

TEST(VariableRecordTest, LargeArraysCostOnlyTheirInitialValue) {
  // Many records of the largest shape: only element 0 is held.
  std::vector<std::unique_ptr<VariableRecord>> records;
  // Together these shapes declare about 65.5 million elements; holding them all would show as
  // memory and time spent, not as a failed expectation.
  for (int n = 0; n < 2000; ++n) {
    records.push_back(std::make_unique<VariableRecord>("A", 1, StringCode, 1, 32766, 0, 0));
    ASSERT_TRUE(records.back()->hasValues());
  }
  EXPECT_EQ(records.front()->elementCount, 32767);
  EXPECT_EQ(records.front()->initialElement()->type(), TypeCode::String);
}

class VariableTableTest : public ::testing::Test {
 protected:
  // Moves in a scalar under the next number, starting at 1. The pointer returned stays good while
  // the table holds the record, so tests compare lookups with it. The check is EXPECT_NE because
  // ASSERT_NE works only in functions returning void.
  VariableRecord* add(std::optional<std::string> name, int type, std::string text = {}) {
    VariableRecord record(std::move(name), ++count, type, 0, 0, 0, 0);
    if (record.hasValues() && type == StringCode) record.initialElement()->assignText(text);
    VariableRecord* held = table.add(std::move(record));
    EXPECT_NE(held, nullptr);
    return held;
  }

  VariableTable table;
  std::int16_t count = 0;
};

TEST_F(VariableTableTest, NamesMatchExactly) {
  VariableRecord* total = add("TOTAL", IntegerCode);
  add(std::nullopt, IntegerCode);
  // A prefix of TOTAL, with a nameless record between the two that no lookup may trip over.
  VariableRecord* tot = add("TOT", IntegerCode);
  EXPECT_EQ(table.variableNamed("TOTAL"), total);
  EXPECT_EQ(table.variableNamed("TOT"), tot);
  EXPECT_EQ(table.variableNamed("total"), nullptr);
  EXPECT_EQ(table.variableNamed("TOTA"), nullptr);
  EXPECT_EQ(table.variableNamed(""), nullptr);
}

TEST_F(VariableTableTest, StringConstantsArePooledHiddenStrings) {
  VariableRecord* hello = add("~S~1~", StringCode, "HELLO");
  add("GREETING", StringCode, "BYE");      // a user variable is no constant
  add("~I~5~", IntegerCode);               // not a STRING
  VariableRecord* empty = add("~S~4~", StringCode, "");
  add(std::nullopt, StringCode, "NONAME");  // no name

  // A hit moves its record into slot 0, so the misses that follow must also get past a filled
  // slot.
  EXPECT_EQ(table.findStringConstant("HELLO"), hello);
  EXPECT_EQ(table.findStringConstant("hello"), nullptr);
  EXPECT_EQ(table.findStringConstant("BYE"), nullptr);
  EXPECT_EQ(table.findStringConstant("NONAME"), nullptr);
  EXPECT_EQ(table.findStringConstant(""), empty);
  EXPECT_EQ(table.findStringConstant("HELL"), nullptr);
  EXPECT_EQ(table.findStringConstant("HELLO"), hello);  // again, from the cache
}

TEST_F(VariableTableTest, DropNamesEndsEveryLookup) {
  add("COUNT", IntegerCode);
  add("~S~2~", StringCode, "X");
  ASSERT_NE(table.variableNamed("COUNT"), nullptr);  // cached now
  // Emptying the indexes alone is not enough: the slot filled by the lookup above would still
  // answer for COUNT. The records themselves survive, as the walk below shows.
  table.dropNames();
  EXPECT_EQ(table.variableNamed("COUNT"), nullptr);
  EXPECT_EQ(table.findStringConstant("X"), nullptr);
  std::vector<int> numbers;
  table.forEach([&](VariableRecord& r) {
    EXPECT_FALSE(r.name.has_value());
    numbers.push_back(r.number);
  });
  EXPECT_EQ(numbers, (std::vector<int>{2, 1}));  // newest first
}

}  // namespace
}  // namespace zolc

namespace zolc {
namespace {

VariableRecord* createIn(VariableTable& table, const std::string& name, std::int16_t number, int type,
                         const std::string& text, bool keep) {
  // The table stores the hash it is given without recomputing it, so it must belong to this very
  // name. The callback runs before filing, which makes the text set in it the indexed one.
  return table.create(std::string(name), hashText(name), number, type, 0, 0, 0, 0, [&](VariableRecord& record) {
    if (type == StringCode) record.initialElement()->assignText(text);
    return keep;
  });
}

TEST(VariableTableCreate, OnlyKeptRecordsStayAndTheirElementZeroIsIndexed) {
  VariableTable table;
  VariableRecord* hello = createIn(table, "~S~1~", 1, StringCode, "HELLO", true);
  ASSERT_NE(hello, nullptr);
  EXPECT_EQ(createIn(table, "REFUSED", 2, IntegerCode, "", false), nullptr);
  // This record already has its text when it is refused; it is popped before filing, so BYE must
  // not be found.
  EXPECT_EQ(createIn(table, "~S~3~", 3, StringCode, "BYE", false), nullptr);
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.variableNamed("REFUSED"), nullptr);
  EXPECT_EQ(table.findStringConstant("BYE"), nullptr);
  EXPECT_EQ(table.findStringConstant("HELLO"), hello);
  EXPECT_EQ(table.variableNamed("~S~1~"), hello);
  EXPECT_EQ(hello->initialValue().text(), "HELLO");
}

TEST(VariableTableCreate, RecordsKeepTheirPlaceAcrossChunks) {
  // Enough records for several chunks: the first ones never move, and a walk
  // meets them newest first.
  VariableTable table;
  std::vector<VariableRecord*> made;
  // At 128 records per chunk, 1000 records fill seven chunks and put 104 in an eighth.
  for (int n = 1; n <= 1000; ++n) {
    made.push_back(createIn(table, std::string("V").append(std::to_string(n)), static_cast<std::int16_t>(n),
                            IntegerCode, "", true));
    ASSERT_NE(made.back(), nullptr);
  }
  // Steps of 37 reach every chunk and end exactly on 1000. Each name is asked for the first time,
  // so the index answers and not a slot.
  for (int n = 1; n <= 1000; n += 37) {
    EXPECT_EQ(table.variableNamed(std::string("V").append(std::to_string(n))), made[n - 1]);
    EXPECT_EQ(made[n - 1]->number, n);
  }
  int expected = 1000;
  table.forEach([&](VariableRecord& record) { EXPECT_EQ(record.number, expected--); });
  // Zero here proves that the walk met all 1000 records, none skipped or repeated.
  EXPECT_EQ(expected, 0);
  table.flush();
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.variableNamed("V1"), nullptr);
  // No record of before the flush answers for its name: a new V1 is found.
  VariableRecord* again = createIn(table, "V1", 1, IntegerCode, "", true);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(table.variableNamed("V1"), again);
}

}  // namespace
}  // namespace zolc
