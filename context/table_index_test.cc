// The indexed lookups of the variable table against the plain cached search
// (six slots, then a walk from the newest record): the same answer to every
// lookup, whatever the operations before it left in the cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "context/variable_table.h"

namespace zolc {
namespace {

// The same predicates as the tables, searched by walking.
bool namedAs(const VariableRecord& record, const std::string& name) { return record.name && *record.name == name; }

bool pooledAs(const VariableRecord& record, const std::string& text) {
  return record.hasValues() && record.type() == TypeCode::String && record.name && !record.name->empty() &&
         record.name->front() == '~' && record.initialValue().text() == text;
}

// The rule the table keeps, in its plain form: the six slots in order (a hit
// moves nothing), then a walk from the newest record, whose hit moves slots
// 0..4 down to 1..5 and takes slot 0.
class WalkedVariables {
 public:
  int add(std::unique_ptr<VariableRecord>&& record) {
    records_.push_back(std::move(record));  // null records are held and never match
    return 0;
  }
  VariableRecord* variableNamed(const std::string& name) {
    return cachedSearch([&](const VariableRecord& record) { return namedAs(record, name); });
  }
  VariableRecord* findStringConstant(const std::string& text) {
    return cachedSearch([&](const VariableRecord& record) { return pooledAs(record, text); });
  }
  void dropNames() {
    for (const auto& record : records_) {
      if (record) record->name.reset();
    }
  }
  void flush() {
    records_.clear();
    slots_.fill(nullptr);
  }

 private:
  template <class M>
  VariableRecord* cachedSearch(M matches) {
    for (VariableRecord* slot : slots_) {
      if (slot != nullptr && matches(*slot)) return slot;
    }
    for (auto record = records_.rbegin(); record != records_.rend(); ++record) {
      if (*record && matches(**record)) {
        std::copy_backward(slots_.begin(), slots_.end() - 1, slots_.end());
        slots_[0] = record->get();
        return slots_[0];
      }
    }
    return nullptr;
  }

  std::vector<std::unique_ptr<VariableRecord>> records_;  // oldest first
  std::array<VariableRecord*, 6> slots_{};
};

using IndexedVariables = VariableTable;

// A record's identity across the two tables: its number (-1 for none).
int idOf(const VariableRecord* record) { return record != nullptr ? record->number : -1; }

// A variable record as the compiler makes them: declared names, pooled
// string literals ("~S~n~"), pooled integers ("~I~n~"), and unnamed records.
std::unique_ptr<VariableRecord> makeRecord(int kind, int number, const std::string& key) {
  switch (kind) {
    case 0:
      return std::make_unique<VariableRecord>(key, static_cast<std::int16_t>(number), 4, 0, 0, 0, 0);
    case 1: {
      auto record = std::make_unique<VariableRecord>("~S~" + std::to_string(number) + "~",
                                                     static_cast<std::int16_t>(number), 7, 0, 0, 0, 0);
      record->initialElement()->assignFrom(Value(TypeCode::String, std::string_view(key)));
      return record;
    }
    case 2:
      // A STRING with that text whose name does not mark a pooled literal.
      return std::make_unique<VariableRecord>(key, static_cast<std::int16_t>(number), 7, 0, 0, 0, 0);
    case 3:
      return std::make_unique<VariableRecord>(std::nullopt, static_cast<std::int16_t>(number), 4, 0, 0, 0, 0);
    default:
      // A record of an invalid type has no values and is never a pooled literal.
      return std::make_unique<VariableRecord>("~S~" + std::to_string(number) + "~",
                                              static_cast<std::int16_t>(number), 99, 0, 0, 0, 0);
  }
}

TEST(TableIndex, VariableLookupsMatchTheWalkInEveryStep) {
  // Few keys, so that duplicates, cached older duplicates, slot reuse and
  // misses all happen often.
  const std::vector<std::string> keys = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "", "~S~3~", "LONG_NAME_1"};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    WalkedVariables walked;
    IndexedVariables indexed;
    int number = 0;
    for (int step = 0; step < 3000; ++step) {
      const unsigned action = random() % 100;
      const std::string& key = keys[random() % keys.size()];
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
      if (action < 35) {
        const int kind = static_cast<int>(random() % 5);
        ++number;
        ASSERT_EQ(walked.add(makeRecord(kind, number, key)), 0);
        ASSERT_EQ(indexed.add(makeRecord(kind, number, key)), 0);
      } else if (action < 37) {
        ASSERT_EQ(walked.add(nullptr), 0);
        ASSERT_EQ(indexed.add(nullptr), 0);
      } else if (action < 65) {
        ASSERT_EQ(idOf(indexed.variableNamed(key)), idOf(walked.variableNamed(key)));
      } else if (action < 97) {
        ASSERT_EQ(idOf(indexed.findStringConstant(key)), idOf(walked.findStringConstant(key)));
      } else if (action < 99) {
        walked.dropNames();
        indexed.dropNames();
      } else {
        walked.flush();
        indexed.flush();
      }
    }
  }
}

// The cache answers before the index: an older record of a name that sits in
// a slot wins over a newer one, as it does in the walked list.
TEST(TableIndex, ACachedOlderRecordStillWinsOverANewerOne) {
  IndexedVariables table;
  ASSERT_EQ(table.add(makeRecord(0, 1, "A")), 0);
  ASSERT_EQ(idOf(table.variableNamed("A")), 1);
  ASSERT_EQ(table.add(makeRecord(0, 2, "A")), 0);
  EXPECT_EQ(idOf(table.variableNamed("A")), 1);

  // Once six other walk hits have pushed it out, the index gives the newest.
  for (int i = 0; i < 6; ++i) {
    const std::string name = std::string("N").append(std::to_string(i));
    ASSERT_EQ(table.add(makeRecord(0, 10 + i, name)), 0);
    ASSERT_NE(table.variableNamed(name), nullptr);
  }
  EXPECT_EQ(idOf(table.variableNamed("A")), 2);
  // That lookup cached the newest: it wins over a third record of the name.
  ASSERT_EQ(table.add(makeRecord(0, 3, "A")), 0);
  EXPECT_EQ(idOf(table.variableNamed("A")), 2);
}

TEST(TableIndex, NothingIsFoundAfterDropNamesOrAFlush) {
  IndexedVariables table;
  ASSERT_EQ(table.add(makeRecord(0, 1, "A")), 0);
  ASSERT_EQ(table.add(makeRecord(1, 2, "text")), 0);
  table.dropNames();
  EXPECT_EQ(table.variableNamed("A"), nullptr);
  EXPECT_EQ(table.findStringConstant("text"), nullptr);
  // Records added after dropNames are found again.
  ASSERT_EQ(table.add(makeRecord(0, 3, "A")), 0);
  EXPECT_EQ(idOf(table.variableNamed("A")), 3);

}

}  // namespace
}  // namespace zolc
