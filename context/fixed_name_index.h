// A perfect hash over the names of a fixed table, built at compile time from
// the table itself (only row numbers are kept). A name's key is its length
// and its first and last three characters, taken as a walk over a text goes,
// so every prefix of the text has its key at once: one multiply, one slot and
// one comparison answer "which row has this name", and a walk that stops
// where no name can go on answers "which row's name begins the text" without
// trying the rows one by one.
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
#include <type_traits>

#include "context/name_hash.h"

namespace zolc {

// Table: a constexpr std::array of rows; Name: the row's std::string_view
// member; rows First..Last-1 take part (none of them with an empty name).
template <const auto& Table, auto Name, std::size_t First, std::size_t Last>
class FixedNameIndex {
 public:
  // The first row whose name equals key, or -1.
  static int rowNamed(std::string_view key) {
    if (key.size() > LongestName || (nameLengths >> key.size() & 1) == 0) return -1;
    return rowWithKey(key, keyOf(key));
  }

  // The next row, in table order, with the same name as row, or -1.
  static int nextRowNamedAlike(int row) { return static_cast<int>(nextAlike[row - First]) - 1; }

  // The first row whose name begins text and for which allowed(row) holds, or -1.
  template <class Allowed>
  static int firstRowBeginning(std::string_view text, Allowed&& allowed) {
    int best = -1;
    const std::size_t limit = std::min(text.size(), LongestName);
    NameKey key;
    for (std::size_t length = 1; length <= limit; ++length) {
      const char c = text[length - 1];
      const auto byte = static_cast<unsigned char>(c);
      // No name has this character at this place: no longer name can begin text.
      if ((placesOf[byte] >> (length - 1) & 1) == 0) break;
      key.add(c, length);
      if ((endPlacesOf[byte] >> (length - 1) & 1) == 0) continue;
      for (int row = rowWithKey(text.substr(0, length), key.value(length)); row >= 0; row = nextRowNamedAlike(row)) {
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

  // For every character, a bit for every place (0 first) where some name has
  // it, and where some name ends with it.
  using PlaceBits = std::conditional_t<(LongestName <= 16), std::uint16_t, std::uint64_t>;
  struct Places {
    std::array<PlaceBits, 256> anywhere{};
    std::array<PlaceBits, 256> atEnd{};
  };
  static constexpr Places placesOfCharacters() {
    Places places;
    for (std::size_t row = First; row < Last; ++row) {
      const std::string_view name = nameOf(row);
      for (std::size_t i = 0; i < name.size(); ++i) {
        places.anywhere[static_cast<unsigned char>(name[i])] |= static_cast<PlaceBits>(PlaceBits{1} << i);
      }
      places.atEnd[static_cast<unsigned char>(name.back())] |= static_cast<PlaceBits>(PlaceBits{1} << (name.size() - 1));
    }
    return places;
  }
  static constexpr std::array<PlaceBits, 256> placesOf = placesOfCharacters().anywhere;
  static constexpr std::array<PlaceBits, 256> endPlacesOf = placesOfCharacters().atEnd;

  // A name's key: its length, its first three and its last three characters
  // (fewer for a shorter name), packed into one number and taken a character
  // at a time, so that a walk has the key of every prefix at once.
  class NameKey {
   public:
    constexpr void add(char c, std::size_t length) {
      const std::uint64_t byte = static_cast<unsigned char>(c);
      if (length <= 3) front_ |= byte << (8 * (length - 1));
      back_ = (back_ << 8 | byte) & 0xffffff;
    }
    constexpr std::uint64_t value(std::size_t length) const { return length | front_ << 8 | back_ << 32; }

   private:
    std::uint64_t front_ = 0;
    std::uint64_t back_ = 0;
  };

  static constexpr std::uint64_t keyOf(std::string_view name) {
    NameKey key;
    for (std::size_t i = 0; i < name.size(); ++i) key.add(name[i], i + 1);
    return key.value(name.size());
  }

  static constexpr bool isFirstOfItsName(std::size_t row) {
    for (std::size_t earlier = First; earlier < row; ++earlier) {
      if (nameOf(earlier) == nameOf(row)) return false;
    }
    return true;
  }

  static int rowWithKey(std::string_view name, std::uint64_t key) {
    const int row = static_cast<int>(slots[slotIn(key, layout)]) - 1;
    return row >= 0 && sameName(nameOf(static_cast<std::size_t>(row)), name) ? row : -1;
  }

  // The slot of a key: the top bits of key times an odd multiplier.
  struct Layout {
    unsigned bits = 0;
    std::uint64_t multiplier = 0;
  };

  static constexpr std::size_t slotIn(std::uint64_t key, const Layout& layout) {
    return static_cast<std::size_t>((key * layout.multiplier) >> (64 - layout.bits));
  }

  // The smallest table (at least eight slots per name), and the first
  // multiplier of a fixed sequence, that give every distinct name a slot of
  // its own. Two names with the same key would find none.
  static constexpr Layout searchLayout() {
    constexpr unsigned MaxBits = 12;
    constexpr unsigned Attempts = 256;
    std::array<std::uint64_t, Count> keys{};
    std::array<bool, Count> distinct{};
    for (std::size_t i = 0; i < Count; ++i) {
      keys[i] = keyOf(nameOf(First + i));
      distinct[i] = isFirstOfItsName(First + i);
    }
    unsigned bits = 2;
    while ((std::size_t{1} << bits) < 8 * Count) ++bits;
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
          std::uint32_t& used = usedInRound[slotIn(keys[i], candidate)];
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

  // Each slot: 1 + the first row of the name that hashes there, or 0.
  static constexpr std::array<std::uint8_t, std::size_t{1} << layout.bits> fillSlots() {
    std::array<std::uint8_t, std::size_t{1} << layout.bits> filled{};
    for (std::size_t row = First; row < Last; ++row) {
      if (isFirstOfItsName(row)) filled[slotIn(keyOf(nameOf(row)), layout)] = static_cast<std::uint8_t>(row + 1);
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
