// Names stored one after another in one block, as the label table and the
// label targets keep them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/unfilled_array.h"

namespace zolc {

class NameStore {
 public:
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }

  // Room for count more bytes, grown geometrically. Throws std::bad_alloc
  // when memory runs out, leaving the store unchanged.
  void reserveMore(std::size_t count) {
    if (capacity_ - size_ >= count) return;
    const std::size_t wanted = std::max(size_ + count, 2 * std::max(capacity_, FirstHalfCapacity));
    auto grown = makeUnfilledArray<char>(wanted);
    if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
    bytes_ = std::move(grown);
    capacity_ = wanted;
  }

  // Appends text into the room that reserveMore made.
  void appendReserved(std::string_view text) {
    if (!text.empty()) std::memcpy(bytes_.get() + size_, text.data(), text.size());
    size_ += text.size();
  }

  // The bytes [start, start + length), which must lie in the store.
  std::string_view view(std::size_t start, std::size_t length) const { return {bytes_.get() + start, length}; }

  // Empties the store and releases its memory.
  void clear() {
    bytes_.reset();
    size_ = 0;
    capacity_ = 0;
  }

 private:
  // Half the first block: the blocks then grow through the sizes a string's
  // buffer takes (30, 60, 120 ...), and the peak memory stays as it was.
  static constexpr std::size_t FirstHalfCapacity = 15;

  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace zolc
