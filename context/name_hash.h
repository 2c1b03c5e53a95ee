// Hashes of names and texts. A name's hash, once taken, serves every lookup
// of that name (HashedName).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace zolc {

// The bytes at bytes as one unsigned word (any alignment).
template <class Word>
inline Word loadWord(const char* bytes) {
  Word word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The hash of a name or text, eight bytes at a time (string literals, pooled
// by their text, can be as long as a line).
inline std::uint64_t hashText(std::string_view text) {
  std::uint64_t hash = 0x9e3779b97f4a7c15ULL ^ text.size();
  const char* bytes = text.data();
  std::size_t left = text.size();
  for (; left >= 8; bytes += 8, left -= 8) {
    hash = (hash ^ loadWord<std::uint64_t>(bytes)) * 0xbf58476d1ce4e5b9ULL;
    hash ^= hash >> 29;
  }
  // The last 0 to 7 bytes: two overlapping 4-byte reads, or the first, middle
  // and last byte (the size, mixed in above, tells the cases apart).
  std::uint64_t tail = 0;
  if (left >= 4) {
    tail = std::uint64_t{loadWord<std::uint32_t>(bytes)} << 32 | loadWord<std::uint32_t>(bytes + left - 4);
  } else if (left > 0) {
    const auto at = [bytes](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(bytes[i])}; };
    tail = at(0) << 16 | at(left / 2) << 8 | at(left - 1);
  }
  hash = (hash ^ tail) * 0x94d049bb133111ebULL;
  return hash ^ (hash >> 32);
}

// Whether two names are equal: eight bytes at a time, the last word
// overlapping the one before (a call of memcmp costs more for short names).
constexpr bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const std::size_t size = a.size();
  if (std::is_constant_evaluated()) {
    for (std::size_t i = 0; i < size; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  const char* left = a.data();
  const char* right = b.data();
  if (size >= 8) {
    for (std::size_t i = 0; i + 8 < size; i += 8) {
      if (loadWord<std::uint64_t>(left + i) != loadWord<std::uint64_t>(right + i)) return false;
    }
    return loadWord<std::uint64_t>(left + size - 8) == loadWord<std::uint64_t>(right + size - 8);
  }
  if (size >= 4) {
    return loadWord<std::uint32_t>(left) == loadWord<std::uint32_t>(right) &&
           loadWord<std::uint32_t>(left + size - 4) == loadWord<std::uint32_t>(right + size - 4);
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (left[i] != right[i]) return false;
  }
  return true;
}

// A name (or text) with its hash, taken once.
struct HashedName {
  explicit HashedName(std::string_view name) : text(name), hash(hashText(name)) {}
  HashedName(std::string_view name, std::uint64_t hash) : text(name), hash(hash) {}

  std::string_view text;
  std::uint64_t hash;
};

}  // namespace zolc
