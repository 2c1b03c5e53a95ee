// The hash of a name, taken one byte at a time, so that a walk over a text
// hashes every prefix of it in one pass and a name's hash, once taken, serves
// every lookup of that name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zolc {

// FNV-1a, 64 bits.
class NameHash {
 public:
  constexpr void add(char c) { state_ = (state_ ^ static_cast<unsigned char>(c)) * Prime; }
  constexpr std::uint64_t value() const { return state_; }

  static constexpr std::uint64_t of(std::string_view name) {
    NameHash hash;
    for (const char c : name) hash.add(c);
    return hash.value();
  }

 private:
  static constexpr std::uint64_t Prime = 0x100000001b3ULL;
  std::uint64_t state_ = 0xcbf29ce484222325ULL;
};

// Whether two names are equal. Names are short, and a plain loop costs less
// than a call of memcmp for them.
constexpr bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// A name with its hash, taken once.
struct HashedName {
  explicit constexpr HashedName(std::string_view name) : text(name), hash(NameHash::of(name)) {}
  constexpr HashedName(std::string_view name, std::uint64_t hash) : text(name), hash(hash) {}

  std::string_view text;
  std::uint64_t hash;
};

}  // namespace zolc
