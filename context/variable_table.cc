#include "context/variable_table.h"

#include <algorithm>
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

// A bound as stored: negative becomes 0; a bound too large for the 16-bit
// field is held at 32767 (its shape then has too many elements for values).
std::int16_t storedBound(int bound) {
  return static_cast<std::int16_t>(std::clamp(bound, 0, int{std::numeric_limits<std::int16_t>::max()}));
}

}  // namespace

VariableRecord::VariableRecord(std::optional<std::string> name, std::int16_t number, int typeCode,
                               unsigned dimensionCount, int bound1, int bound2, int bound3)
    : name(std::move(name)), number(number) {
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
  this->bound1 = storedBound(bound1);
  this->bound2 = storedBound(bound2);
  this->bound3 = storedBound(bound3);
  // A refused shape keeps no values; its count only says "too many".
  this->elementCount = tooLarge ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(count);

  if (!tooLarge && isValidTypeCode(typeCode)) initial_.emplace(defaultValue(static_cast<TypeCode>(typeCode)));
}

TypeCode VariableRecord::type() const { return initial_ ? initial_->type() : TypeCode::Boolean; }

namespace {

// The predicate of findStringConstant, apart from the text.
bool isPooledString(const VariableRecord& record) {
  return record.hasValues() && record.type() == TypeCode::String && record.name && !record.name->empty() &&
         record.name->front() == '~';
}

}  // namespace

VariableRecord* VariableTable::add(VariableRecord&& record) {
  // Room in the chunks and the indexes is made first: a failure leaves
  // everything as it was.
  const bool named = record.name.has_value();
  const bool pooled = isPooledString(record);
  try {
    if (chunks_.empty() || chunks_.back().size() == ChunkRecords) {
      chunks_.emplace_back().reserve(ChunkRecords);
    }
  } catch (const std::bad_alloc&) {
    if (!chunks_.empty() && chunks_.back().capacity() == 0) chunks_.pop_back();
    return nullptr;
  }
  if ((named && !byName_.reserveOne()) || (pooled && !byText_.reserveOne())) return nullptr;
  record.nameHash = hashText(named ? std::string_view(*record.name) : std::string_view());
  record.pooled = pooled;
  std::vector<VariableRecord>& chunk = chunks_.back();
  chunk.push_back(std::move(record));  // within the reserved capacity: no allocation
  VariableRecord* held = &chunk.back();
  ++count_;
  // The newest record of a key is the one the walk meets first. The keys are
  // read from the held record: the moved-from one no longer has them.
  if (named) byName_.file(HashedName(*held->name, held->nameHash), held);
  if (pooled) byText_.file(HashedName(held->initialValue().text()), held);
  return held;
}

int VariableTable::add(std::unique_ptr<VariableRecord>&& record) {
  if (!record) return 0;
  if (add(std::move(*record)) == nullptr) return -1;
  record.reset();
  return 0;
}

VariableRecord* VariableTable::rememberWalkHit(VariableRecord* record) {
  std::copy_backward(lookupCache_.begin(), lookupCache_.end() - 1, lookupCache_.end());
  lookupCache_[0] = record;
  return record;
}

VariableRecord* VariableTable::variableNamed(const HashedName& name) {
  // The slots in order first; a hit moves nothing.
  for (VariableRecord* slot : lookupCache_) {
    if (slot != nullptr && slot->nameHash == name.hash && slot->name && sameName(*slot->name, name.text)) {
      return slot;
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
}

void VariableTable::clearIndexes() {
  byName_.clear();
  byText_.clear();
}

}  // namespace zolc
