// A perfect hash over the names of a fixed table, built at compile time from
// the table itself (only row numbers are kept): one multiply, one slot and
// one comparison answer "which row has this name", and a walk over a text
// answers "which row's name begins it" without trying the rows one by one.
//
// Rows are searched in table order: where several rows share a name, or
// several names begin a text, the lowest row wins, exactly as a scan from the
// first row would find it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "context/name_hash.h"

namespace zolc {

// Table: a constexpr std::array of rows; Name: the row's std::string_view
// member; rows First..Last-1 take part (none of them with an empty name).
template <const auto& Table, auto Name, std::size_t First, std::size_t Last>
class FixedNameIndex {
 public:
  // The first row whose name equals key, or -1.
  static int rowNamed(std::string_view key) { return rowNamed(HashedName(key)); }
  static int rowNamed(const HashedName& key) {
    const int row = static_cast<int>(slots[slotOf(key.hash)]) - 1;
    return row >= 0 && sameName(nameOf(static_cast<std::size_t>(row)), key.text) ? row : -1;
  }

  // The next row, in table order, with the same name as row, or -1.
  static int nextRowNamedAlike(int row) { return static_cast<int>(nextAlike[row - First]) - 1; }

  // The first row whose name begins text and for which allowed(row) holds, or -1.
  template <class Allowed>
  static int firstRowBeginning(std::string_view text, Allowed&& allowed) {
    NameHash hash;
    int best = -1;
    const std::size_t limit = std::min(text.size(), LongestName);
    for (std::size_t length = 1; length <= limit; ++length) {
      const char c = text[length - 1];
      hash.add(c);
      if (!endsAName[static_cast<unsigned char>(c)] || (nameLengths >> length & 1) == 0) continue;
      for (int row = rowNamed(HashedName(text.substr(0, length), hash.value())); row >= 0;
           row = nextRowNamedAlike(row)) {
        if (best >= 0 && row > best) break;
        if (allowed(row)) {
          best = row;
          break;
        }
      }
      // A longer name that begins text begins with this one too; when no
      // earlier row has such a name, nothing further can win.
      if (best >= 0 && !extendedByEarlierRow[best - First]) break;
    }
    return best;
  }
  static int firstRowBeginning(std::string_view text) {
    return firstRowBeginning(text, [](int) { return true; });
  }

  static constexpr std::size_t longestName() { return LongestName; }

 private:
  static constexpr std::size_t Count = Last - First;
  static_assert(First < Last && Last <= Table.size() && Last < 255, "rows are kept as bytes");

  static constexpr std::string_view nameOf(std::size_t row) { return Table[row].*Name; }

  static constexpr std::size_t longest() {
    std::size_t longest = 0;
    for (std::size_t row = First; row < Last; ++row) longest = std::max(longest, nameOf(row).size());
    return longest;
  }
  static constexpr std::size_t LongestName = longest();
  static_assert(LongestName < 64, "name lengths are kept as bits");

  static constexpr bool noEmptyName() {
    for (std::size_t row = First; row < Last; ++row) {
      if (nameOf(row).empty()) return false;
    }
    return true;
  }
  static_assert(noEmptyName(), "an empty name would begin every text");

  static constexpr std::uint64_t lengthsOfNames() {
    std::uint64_t lengths = 0;
    for (std::size_t row = First; row < Last; ++row) lengths |= std::uint64_t{1} << nameOf(row).size();
    return lengths;
  }
  static constexpr std::uint64_t nameLengths = lengthsOfNames();

  static constexpr std::array<bool, 256> lastCharacters() {
    std::array<bool, 256> last{};
    for (std::size_t row = First; row < Last; ++row) last[static_cast<unsigned char>(nameOf(row).back())] = true;
    return last;
  }
  static constexpr std::array<bool, 256> endsAName = lastCharacters();

  static constexpr bool isFirstOfItsName(std::size_t row) {
    for (std::size_t earlier = First; earlier < row; ++earlier) {
      if (nameOf(earlier) == nameOf(row)) return false;
    }
    return true;
  }

  // The slot of a hash: the top bits of hash times an odd multiplier.
  struct Layout {
    unsigned bits = 0;
    std::uint64_t multiplier = 0;
  };

  static constexpr std::size_t slotIn(std::uint64_t hash, const Layout& layout) {
    return static_cast<std::size_t>((hash * layout.multiplier) >> (64 - layout.bits));
  }

  // The smallest table (at least four slots per name), and the first
  // multiplier of a fixed sequence, that give every distinct name a slot of
  // its own.
  static constexpr Layout searchLayout() {
    constexpr unsigned MaxBits = 12;
    constexpr unsigned Attempts = 4096;
    std::array<std::uint64_t, Count> hashes{};
    std::array<bool, Count> distinct{};
    for (std::size_t i = 0; i < Count; ++i) {
      hashes[i] = NameHash::of(nameOf(First + i));
      distinct[i] = isFirstOfItsName(First + i);
    }
    unsigned bits = 2;
    while ((std::size_t{1} << bits) < 4 * Count) ++bits;
    std::array<std::uint32_t, std::size_t{1} << MaxBits> usedInRound{};
    std::uint32_t round = 0;
    for (; bits <= MaxBits; ++bits) {
      std::uint64_t state = 0x9e3779b97f4a7c15ULL;
      for (unsigned attempt = 0; attempt < Attempts; ++attempt) {
        // splitmix64 steps give the candidate multipliers.
        state += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        const Layout candidate{bits, (z ^ (z >> 31)) | 1};
        ++round;
        bool collides = false;
        for (std::size_t i = 0; i < Count && !collides; ++i) {
          if (!distinct[i]) continue;
          std::uint32_t& used = usedInRound[slotIn(hashes[i], candidate)];
          collides = used == round;
          used = round;
        }
        if (!collides) return candidate;
      }
    }
    return Layout{};
  }
  static constexpr Layout layout = searchLayout();
  static_assert(layout.bits != 0, "no perfect hash found for these names");

  static std::size_t slotOf(std::uint64_t hash) { return slotIn(hash, layout); }

  // Each slot: 1 + the first row of the name that hashes there, or 0.
  static constexpr std::array<std::uint8_t, std::size_t{1} << layout.bits> fillSlots() {
    std::array<std::uint8_t, std::size_t{1} << layout.bits> filled{};
    for (std::size_t row = First; row < Last; ++row) {
      if (isFirstOfItsName(row)) filled[slotIn(NameHash::of(nameOf(row)), layout)] = static_cast<std::uint8_t>(row + 1);
    }
    return filled;
  }
  static constexpr std::array<std::uint8_t, std::size_t{1} << layout.bits> slots = fillSlots();

  // For each row: 1 + the next row of the same name, or 0.
  static constexpr std::array<std::uint8_t, Count> chainAlike() {
    std::array<std::uint8_t, Count> next{};
    for (std::size_t row = First; row < Last; ++row) {
      for (std::size_t later = row + 1; later < Last; ++later) {
        if (nameOf(later) == nameOf(row)) {
          next[row - First] = static_cast<std::uint8_t>(later + 1);
          break;
        }
      }
    }
    return next;
  }
  static constexpr std::array<std::uint8_t, Count> nextAlike = chainAlike();

  // For each row: whether an earlier row has a longer name that begins with
  // this row's name ("ELSE IF " before "ELSE ", "<=" before "<").
  static constexpr std::array<bool, Count> findEarlierExtensions() {
    std::array<bool, Count> extended{};
    for (std::size_t row = First; row < Last; ++row) {
      for (std::size_t earlier = First; earlier < row; ++earlier) {
        if (nameOf(earlier).size() > nameOf(row).size() && nameOf(earlier).starts_with(nameOf(row))) {
          extended[row - First] = true;
        }
      }
    }
    return extended;
  }
  static constexpr std::array<bool, Count> extendedByEarlierRow = findEarlierExtensions();
};

}  // namespace zolc
