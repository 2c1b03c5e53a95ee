#include "context/variable_table.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>

namespace zolc {

namespace {

// The typed default of a valid type code.
Value defaultValue(TypeCode type) {
  switch (type) {
    case TypeCode::Boolean: return BooleanValue();
    case TypeCode::Date: return DateValue();
    case TypeCode::Integer: return IntegerValue();
    case TypeCode::Money: return MoneyValue();
    case TypeCode::String: return StringValue();
    case TypeCode::Time: return TimeValue();
  }
  return Value(type);
}

// The defaults made once: a DATE's or MONEY's is read from text, which
// every declaration would repeat.
const Value& storedDefault(TypeCode type) {
  static const std::array<Value, 6> defaults = {
      defaultValue(TypeCode::Boolean), defaultValue(TypeCode::Date),   defaultValue(TypeCode::Integer),
      defaultValue(TypeCode::Money),   defaultValue(TypeCode::String), defaultValue(TypeCode::Time),
  };
  switch (type) {
    case TypeCode::Boolean: return defaults[0];
    case TypeCode::Date: return defaults[1];
    case TypeCode::Integer: return defaults[2];
    case TypeCode::Money: return defaults[3];
    case TypeCode::String: return defaults[4];
    case TypeCode::Time: return defaults[5];
  }
  return defaults[0];  // not reached: the type code is valid
}

// A bound as stored: negative becomes 0; a bound too large for the 16-bit
// field is held at 32767 (its shape then has too many elements for values).
std::int16_t storedBound(int bound) {
  return static_cast<std::int16_t>(std::clamp(bound, 0, int{std::numeric_limits<std::int16_t>::max()}));
}

}  // namespace

VariableRecord::VariableRecord(std::optional<std::string>&& name, std::int16_t number, int typeCode,
                               unsigned dimensionCount, int bound1, int bound2, int bound3)
    : name(std::move(name)), number(number) {
  build(typeCode, dimensionCount, bound1, bound2, bound3);
}

VariableRecord::VariableRecord(std::string&& name, std::int16_t number, int typeCode, unsigned dimensionCount,
                               int bound1, int bound2, int bound3)
    : name(std::move(name)), number(number) {
  build(typeCode, dimensionCount, bound1, bound2, bound3);
}

void VariableRecord::build(int typeCode, unsigned dimensionCount, int bound1, int bound2, int bound3) {
  this->bound1 = storedBound(bound1);
  this->bound2 = storedBound(bound2);
  this->bound3 = storedBound(bound3);
  unsigned dimensions = std::min(dimensionCount, 3u);
  // The passed bounds, negative ones as 0, kept wide for the element count.
  const std::int64_t wide1 = std::max(bound1, 0);
  const std::int64_t wide2 = std::max(bound2, 0);
  const std::int64_t wide3 = std::max(bound3, 0);

  if (dimensions == 3 && wide3 == 0) dimensions = 2;
  if (dimensions == 2 && wide2 == 0) dimensions = 1;
  if (dimensions == 1 && wide1 == 0) dimensions = 0;

  // Each factor is at most 2^31, so the product is tested after every step
  // and never overflows.
  std::int64_t count = 1;
  bool tooLarge = false;
  const auto multiply = [&](std::int64_t factor) {
    if (tooLarge) return;
    count *= factor;
    if (count > MaxElementCount) tooLarge = true;
  };
  if (dimensions >= 3) multiply(wide3 + 1);
  if (dimensions >= 2) multiply(wide2 + 1);
  if (dimensions >= 1) multiply(wide1 + 1);

  this->dimensionCount = static_cast<std::uint8_t>(dimensions);
  // A refused shape keeps no values; its count only says "too many".
  this->elementCount = tooLarge ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(count);

  if (!tooLarge && isValidTypeCode(typeCode)) initial_.emplace(storedDefault(static_cast<TypeCode>(typeCode)));
}

TypeCode VariableRecord::type() const { return initial_ ? initial_->type() : TypeCode::Boolean; }

bool VariableTable::addChunk() {
  try {
    chunks_.emplace_back().reserve(ChunkRecords);
  } catch (const std::bad_alloc&) {
    // A chunk without its room must not stay: records would move with its growth.
    if (!chunks_.empty() && chunks_.back().capacity() == 0) chunks_.pop_back();
    return false;
  }
  return true;
}

VariableRecord* VariableTable::add(VariableRecord&& record) {
  const bool named = record.name.has_value();
  if (!makeRoom(named, isPooledString(record))) return nullptr;
  record.nameHash = hashText(named ? std::string_view(*record.name) : std::string_view());
  // Within the reserved capacity: no allocation, and the record's keys are
  // read from the held copy, since the moved-from one no longer has them.
  chunks_.back().push_back(std::move(record));
  fileNewest();
  return &chunks_.back().back();
}

int VariableTable::add(std::unique_ptr<VariableRecord>&& record) {
  if (!record) return 0;
  if (add(std::move(*record)) == nullptr) return -1;
  record.reset();
  return 0;
}

VariableRecord* VariableTable::rememberWalkHit(VariableRecord* record) {
  // Six slots, moved through scalars: fixed-size copies cost less than the
  // call of memmove that std::copy_backward becomes (integers-l 178 K
  // instructions, 2.2 %; strings-l 1.7 %, full-l 1.2 %).
  static_assert(CacheSlots == 6);
  const auto [record0, record1, record2, record3, record4, record5] = lookupCache_;
  const auto [hash0, hash1, hash2, hash3, hash4, hash5] = cachedNameHashes_;
  const std::uint64_t hash = record->nameHash;
  lookupCache_ = {record, record0, record1, record2, record3, record4};
  cachedNameHashes_ = {hash, hash0, hash1, hash2, hash3, hash4};
  cachedHashBits_ = hashBit(hash) | hashBit(hash0) | hashBit(hash1) | hashBit(hash2) | hashBit(hash3) | hashBit(hash4);
  return record;
}

VariableRecord* VariableTable::variableNamed(const HashedName& name) {
  // The slots in order first; a hit moves nothing.
  if ((cachedHashBits_ & hashBit(name.hash)) != 0) {
    for (std::size_t i = 0; i < CacheSlots; ++i) {
      if (cachedNameHashes_[i] != name.hash) continue;
      VariableRecord* slot = lookupCache_[i];
      if (slot != nullptr && slot->name && sameName(*slot->name, name.text)) return slot;
    }
  }
  VariableRecord* found = byName_.find(name);
  return found != nullptr ? rememberWalkHit(found) : nullptr;
}

VariableRecord* VariableTable::findStringConstant(std::string_view text) {
  for (VariableRecord* slot : lookupCache_) {
    if (slot != nullptr && slot->pooled && slot->initialValue().text() == text) return slot;
  }
  VariableRecord* found = byText_.find(HashedName(text));
  return found != nullptr ? rememberWalkHit(found) : nullptr;
}

void VariableTable::dropNames() {
  // Without names no record matches either lookup any more; the indexes go
  // first, since they read the names.
  clearIndexes();
  forEach([](VariableRecord& record) {
    record.name.reset();
    record.pooled = false;
  });
}

void VariableTable::flush() {
  clearIndexes();
  chunks_ = {};
  count_ = 0;
  lookupCache_.fill(nullptr);
  cachedNameHashes_.fill(0);
  cachedHashBits_ = hashBit(0);
}

void VariableTable::clearIndexes() {
  byName_.clear();
  byText_.clear();
}

}  // namespace zolc
