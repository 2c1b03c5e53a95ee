// Lookups in a fixed table of names, built at compile time from the table
// itself (row numbers and the names' bytes). A text's first sixteen bytes
// are read as two words, zero past its end; as no name is longer than
// sixteen bytes or holds a NUL, "the name begins the text" is one masked
// comparison of two words, and a perfect hash of the words picks the only
// candidate.
//
// A search for the name that begins a text needs a byte that ends every
// name's first word (the blank of "GO TO ", the "(" of "ABS("): a name that
// begins the text has the text's first word as its own, so the text's first
// word alone, one hash, gives the few rows that can match.
//
// Rows are searched in table order: where several rows share a name, or
// several names begin a text, the lowest row wins, exactly as a scan from the
// first row would find it.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zolc {

// The first sixteen bytes of a text, byte i in bits 8*(i%8) of word i/8, and
// zero past the text's end.
struct TextWords {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  friend constexpr bool operator==(const TextWords&, const TextWords&) = default;
};

namespace text_words {

inline constexpr std::size_t Size = 16;

// The bytes at bytes[0..count) as a word, byte i in bits 8*i.
inline std::uint64_t load(const char* bytes, std::size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    if (count == 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes, 8);
      return word;
    }
    if (count == 4) {
      std::uint32_t word = 0;
      std::memcpy(&word, bytes, 4);
      return word;
    }
  }
  std::uint64_t word = 0;
  for (std::size_t i = count; i > 0; --i) word = word << 8 | static_cast<unsigned char>(bytes[i - 1]);
  return word;
}

// Reads only inside the text: overlapping loads for the short forms.
inline TextWords of(std::string_view text) {
  const char* bytes = text.data();
  const std::size_t size = text.size();
  if (size >= 16) return {load(bytes, 8), load(bytes + 8, 8)};
  if (size > 8) return {load(bytes, 8), load(bytes + size - 8, 8) >> (8 * (16 - size))};
  if (size == 8) return {load(bytes, 8), 0};
  if (size >= 4) return {load(bytes, 4) | load(bytes + size - 4, 4) << (8 * (size - 4)), 0};
  if (size == 0) return {};
  const auto at = [bytes](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i); };
  return {at(0) | at(size / 2) | at(size - 1), 0};
}

// The same for a name, at compile time.
constexpr TextWords ofName(std::string_view name) {
  TextWords words;
  for (std::size_t i = std::min(name.size(), Size); i > 8; --i) {
    words.high = words.high << 8 | static_cast<unsigned char>(name[i - 1]);
  }
  for (std::size_t i = std::min(name.size(), std::size_t{8}); i > 0; --i) {
    words.low = words.low << 8 | static_cast<unsigned char>(name[i - 1]);
  }
  return words;
}

// The bits of the first length bytes.
constexpr TextWords maskOfLength(std::size_t length) {
  const auto bytes = [](std::size_t count) {
    return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
  };
  return {bytes(length), length > 8 ? bytes(length - 8) : 0};
}

// The mask of the bytes up to and including the first that equals c (not
// NUL), or zero when no byte does. In the zero bytes of word ^ c...c the
// lowest found is exact, and x ^ (x - 1) keeps the bits up to it.
constexpr TextWords maskThroughFirst(const TextWords& words, char c) {
  constexpr std::uint64_t Ones = 0x0101010101010101ULL;
  constexpr std::uint64_t Highs = 0x8080808080808080ULL;
  const std::uint64_t pattern = Ones * static_cast<unsigned char>(c);
  const auto zeroBytes = [](std::uint64_t word) { return (word - Ones) & ~word & Highs; };
  if (const std::uint64_t found = zeroBytes(words.low ^ pattern); found != 0) return {found ^ (found - 1), 0};
  if (const std::uint64_t found = zeroBytes(words.high ^ pattern); found != 0) return {~std::uint64_t{0}, found ^ (found - 1)};
  return {};
}

constexpr TextWords masked(const TextWords& words, const TextWords& mask) {
  return {words.low & mask.low, words.high & mask.high};
}

// One number for the words, the same for equal words.
constexpr std::uint64_t keyOf(const TextWords& words) { return words.low ^ words.high * 0x9e3779b97f4a7c15ULL; }

}  // namespace text_words

// Table: a constexpr std::array of rows; Name: the row's std::string_view
// member; rows First..Last-1 take part (none of them with an empty name).
// WordEnd: the byte that ends every name's first word, for firstRowBeginning.
template <const auto& Table, auto Name, std::size_t First, std::size_t Last, char WordEnd = '\0'>
class FixedNameIndex {
 public:
  // The first row whose name equals text, or -1.
  static int rowNamed(std::string_view text) {
    // Most texts are no name: their first and last bytes and length tell at once.
    if (text.empty() || text.size() > text_words::Size) return -1;
    if ((nameLengths.byFirstByte[static_cast<unsigned char>(text.front())] >> (text.size() - 1) & 1) == 0) return -1;
    if ((nameLengths.byLastByte[static_cast<unsigned char>(text.back())] >> (text.size() - 1) & 1) == 0) return -1;
    const TextWords words = text_words::of(text);
    const int row = static_cast<int>(nameSlots[slotIn(text_words::keyOf(words), nameLayout)]) - 1;
    if (row < 0) return -1;
    // The words leave out NUL bytes at the end of a text: the length counts them.
    const auto place = static_cast<std::size_t>(row) - First;
    return rowLengths[place] == text.size() && rowWords[place] == words ? row : -1;
  }

  // The first row whose name begins text and for which allowed(row) holds, or -1.
  template <class Allowed>
  static int firstRowBeginning(std::string_view text, Allowed&& allowed)
    requires(WordEnd != '\0')
  {
    const TextWords words = text_words::of(text);
    const TextWords wordMask = text_words::maskThroughFirst(words, WordEnd);
    if (wordMask.low == 0) return -1;
    const TextWords word = text_words::masked(words, wordMask);
    std::size_t candidate = wordSlots[slotIn(text_words::keyOf(word), wordLayout)];
    if (candidate-- == 0) return -1;
    // The rows of the word in table order; a word that only shares the slot
    // has rows whose names fail the comparison.
    for (;; ++candidate) {
      const Candidate& name = candidates[candidate];
      if (text_words::masked(words, name.mask) == name.words && allowed(static_cast<int>(name.row))) return name.row;
      if (name.lastOfWord) return -1;
    }
  }
  static int firstRowBeginning(std::string_view text)
    requires(WordEnd != '\0')
  {
    return firstRowBeginning(text, [](int) { return true; });
  }

 private:
  static constexpr std::size_t Count = Last - First;
  static_assert(First < Last && Last <= Table.size() && Last < 255, "rows are kept as bytes");

  static constexpr std::string_view nameOf(std::size_t row) { return Table[row].*Name; }

  static constexpr bool namesFitTheWords() {
    for (std::size_t row = First; row < Last; ++row) {
      const std::string_view name = nameOf(row);
      if (name.empty() || name.size() > text_words::Size || name.find('\0') != std::string_view::npos) return false;
      if (WordEnd != '\0' && name.find(WordEnd) == std::string_view::npos) return false;
    }
    return true;
  }
  static_assert(namesFitTheWords(), "names of 1 to 16 bytes, no NUL, each with its word end");

  // For every byte, bit n - 1 for every length n of a name that begins with
  // it, and of a name that ends with it.
  struct NameLengths {
    std::array<std::uint16_t, 256> byFirstByte{};
    std::array<std::uint16_t, 256> byLastByte{};
  };
  static_assert(text_words::Size <= 16, "lengths are kept as 16 bits");
  static constexpr NameLengths nameLengths = [] {
    NameLengths lengths;
    for (std::size_t row = First; row < Last; ++row) {
      const std::string_view name = nameOf(row);
      const auto bit = static_cast<std::uint16_t>(1u << (name.size() - 1));
      lengths.byFirstByte[static_cast<unsigned char>(name.front())] |= bit;
      lengths.byLastByte[static_cast<unsigned char>(name.back())] |= bit;
    }
    return lengths;
  }();

  // A name's first word, its word end included.
  static constexpr std::string_view firstWordOf(std::size_t row) {
    const std::string_view name = nameOf(row);
    return name.substr(0, name.find(WordEnd) + 1);
  }

  static constexpr std::array<TextWords, Count> rowWords = [] {
    std::array<TextWords, Count> all{};
    for (std::size_t row = First; row < Last; ++row) all[row - First] = text_words::ofName(nameOf(row));
    return all;
  }();

  static constexpr std::array<std::uint8_t, Count> rowLengths = [] {
    std::array<std::uint8_t, Count> all{};
    for (std::size_t row = First; row < Last; ++row) all[row - First] = static_cast<std::uint8_t>(nameOf(row).size());
    return all;
  }();

  // The slot of a key: the top bits of key times an odd multiplier.
  struct Layout {
    unsigned bits = 0;
    std::uint64_t multiplier = 0;
  };

  static constexpr std::size_t slotIn(std::uint64_t key, const Layout& layout) {
    return static_cast<std::size_t>((key * layout.multiplier) >> (64 - layout.bits));
  }

  // The smallest table (at least eight slots per key), and the first
  // multiplier of a fixed sequence, that give every distinct key a slot of
  // its own; bits 0 when there is none.
  static constexpr Layout searchLayout(const std::array<std::uint64_t, Count>& keys, const std::array<bool, Count>& distinct) {
    constexpr unsigned MaxBits = 12;
    constexpr unsigned Attempts = 1024;
    std::size_t keyCount = 0;
    for (std::size_t i = 0; i < Count; ++i) keyCount += distinct[i] ? 1 : 0;
    unsigned bits = 2;
    while ((std::size_t{1} << bits) < 8 * keyCount) ++bits;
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

  // The words of each row's first word; equal words are equal first words,
  // as no name holds a NUL, and equal words and lengths equal names.
  static constexpr std::array<TextWords, Count> wordWords = [] {
    std::array<TextWords, Count> all{};
    for (std::size_t row = First; row < Last; ++row) all[row - First] = text_words::ofName(firstWordOf(row));
    return all;
  }();

  static constexpr bool sameNameRows(std::size_t a, std::size_t b) {
    return rowWords[a] == rowWords[b] && rowLengths[a] == rowLengths[b];
  }

  // Whether no earlier row has the same name, and the same first word.
  struct FirstRows {
    std::array<bool, Count> ofName{};
    std::array<bool, Count> ofWord{};
  };
  static constexpr FirstRows firstRows = [] {
    FirstRows first;
    for (std::size_t i = 0; i < Count; ++i) {
      first.ofName[i] = first.ofWord[i] = true;
      for (std::size_t earlier = 0; earlier < i; ++earlier) {
        if (sameNameRows(earlier, i)) first.ofName[i] = false;
        if (wordWords[earlier] == wordWords[i]) first.ofWord[i] = false;
      }
    }
    return first;
  }();

  // Whole names: one slot for each distinct name, holding 1 + its first row.
  static constexpr Layout nameLayout = [] {
    std::array<std::uint64_t, Count> keys{};
    for (std::size_t i = 0; i < Count; ++i) keys[i] = text_words::keyOf(rowWords[i]);
    return searchLayout(keys, firstRows.ofName);
  }();
  static_assert(nameLayout.bits != 0, "no perfect hash found for these names");

  static constexpr std::array<std::uint8_t, std::size_t{1} << nameLayout.bits> nameSlots = [] {
    std::array<std::uint8_t, std::size_t{1} << nameLayout.bits> filled{};
    for (std::size_t i = 0; i < Count; ++i) {
      if (firstRows.ofName[i]) filled[slotIn(text_words::keyOf(rowWords[i]), nameLayout)] = static_cast<std::uint8_t>(First + i + 1);
    }
    return filled;
  }();

  // First words: the rows of each distinct first word, in table order, one
  // after the other; a slot holds 1 + the place of its word's first row.
  struct Candidate {
    TextWords words;
    TextWords mask;
    std::uint8_t row = 0;
    bool lastOfWord = false;
  };

  struct Candidates {
    std::array<Candidate, Count> byWord{};
    std::array<std::uint8_t, Count> placeOfWord{};  // for a word's first row
  };
  static constexpr Candidates candidatesByWord = [] {
    Candidates made;
    std::size_t filled = 0;
    for (std::size_t i = 0; i < Count; ++i) {
      if (!firstRows.ofWord[i]) continue;
      made.placeOfWord[i] = static_cast<std::uint8_t>(filled);
      for (std::size_t member = i; member < Count; ++member) {
        if (wordWords[member] != wordWords[i]) continue;
        made.byWord[filled++] = {rowWords[member], text_words::maskOfLength(rowLengths[member]),
                                 static_cast<std::uint8_t>(First + member), false};
      }
      made.byWord[filled - 1].lastOfWord = true;
    }
    return made;
  }();
  static constexpr std::array<Candidate, Count> candidates = candidatesByWord.byWord;

  static constexpr Layout wordLayout = [] {
    std::array<std::uint64_t, Count> keys{};
    for (std::size_t i = 0; i < Count; ++i) keys[i] = text_words::keyOf(wordWords[i]);
    return searchLayout(keys, firstRows.ofWord);
  }();
  static_assert(WordEnd == '\0' || wordLayout.bits != 0, "no perfect hash found for these first words");

  static constexpr std::array<std::uint8_t, std::size_t{1} << wordLayout.bits> wordSlots = [] {
    std::array<std::uint8_t, std::size_t{1} << wordLayout.bits> filled{};
    for (std::size_t i = 0; i < Count; ++i) {
      if (firstRows.ofWord[i]) {
        filled[slotIn(text_words::keyOf(wordWords[i]), wordLayout)] = static_cast<std::uint8_t>(candidatesByWord.placeOfWord[i] + 1);
      }
    }
    return filled;
  }();
};

}  // namespace zolc
