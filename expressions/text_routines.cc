// Text routines shared by statements and expressions: comma lists, blanks
// and names.
//
// Every comma-list routine uses the same item boundary: a comma outside double
// quotes at a parenthesis depth of 0 or less. The depth rules are kept literal
// (a ')' before its '(' drives the depth negative, and commas there still
// separate), because the argument counts that statements check depend on them.
#include "expressions/text_routines.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "expressions/character_classes.h"
#include "expressions/literals.h"

namespace zolc {

namespace {

// The characters that can make an item boundary or hide one.
constexpr std::array<bool, 256> makeBoundaryCharacters() {
  std::array<bool, 256> table{};
  for (const char c : std::string_view("\"(),")) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> boundaryCharacters = makeBoundaryCharacters();

// Reads a comma list by the item boundary rule, from one boundary to the
// next: plain characters are passed over and a quoted run is skipped whole.
class BoundaryScanner {
 public:
  enum class Mark { None, Separator, Closing };
  struct Boundary {
    std::size_t index;
    Mark mark;
  };

  explicit BoundaryScanner(std::string_view text) : text_(text) {}

  // The next separator (a comma that ends an item) or closing parenthesis
  // (the ')' that takes the depth below 0, which closes a bracketed list;
  // plain lists read on past it); {npos, None} at the end of the text.
  Boundary next() {
    const char* const bytes = text_.data();
    const std::size_t size = text_.size();
    while (position_ < size) {
      const char c = bytes[position_];
      if (!boundaryCharacters[static_cast<unsigned char>(c)]) {
        ++position_;
        continue;
      }
      const std::size_t at = position_++;
      if (c == '"') {
        // Up to the closing quote; without one, the rest of the text is quoted.
        const void* closing = std::memchr(bytes + position_, '"', size - position_);
        if (closing == nullptr) break;
        position_ = static_cast<std::size_t>(static_cast<const char*>(closing) - bytes) + 1;
      } else if (c == '(') {
        ++depth_;
      } else if (c == ')') {
        if (--depth_ == -1) return {at, Mark::Closing};
      } else if (depth_ <= 0) {
        return {at, Mark::Separator};
      }
    }
    position_ = size;
    return {std::string_view::npos, Mark::None};
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  int depth_ = 0;
};

// Index of the first separating comma of text, or npos.
std::size_t firstSeparatingComma(std::string_view text) {
  BoundaryScanner scanner(text);
  for (;;) {
    const BoundaryScanner::Boundary boundary = scanner.next();
    if (boundary.mark != BoundaryScanner::Mark::Closing) return boundary.index;
  }
}

}  // namespace

ListCursor::ListCursor(std::string_view text) : rest_(text), finished_(text.empty()) {}

std::optional<std::string_view> ListCursor::nextListItem() {
  if (finished_) return std::nullopt;
  std::string_view item;
  std::size_t comma = firstSeparatingComma(rest_);
  if (comma == std::string_view::npos) {
    item = rest_;
    rest_ = {};
  } else {
    item = rest_.substr(0, comma);
    rest_ = rest_.substr(comma + 1);
  }
  // A comma at the very end of the text is not followed by an empty item.
  if (rest_.empty()) finished_ = true;
  return item;
}

int countListItems(std::string_view text) {
  if (text.empty()) return 0;
  int count = 1;
  BoundaryScanner scanner(text);
  for (BoundaryScanner::Boundary boundary = scanner.next(); boundary.mark != BoundaryScanner::Mark::None;
       boundary = scanner.next()) {
    if (boundary.mark == BoundaryScanner::Mark::Separator) ++count;
  }
  return count;
}

namespace {

enum class ListCharacter : std::uint8_t { Plain, Blank, Quote, Open, Close, Comma };

constexpr std::array<ListCharacter, 256> makeListCharacters() {
  std::array<ListCharacter, 256> table{};
  table[static_cast<unsigned char>(' ')] = ListCharacter::Blank;
  table[static_cast<unsigned char>('"')] = ListCharacter::Quote;
  table[static_cast<unsigned char>('(')] = ListCharacter::Open;
  table[static_cast<unsigned char>(')')] = ListCharacter::Close;
  table[static_cast<unsigned char>(',')] = ListCharacter::Comma;
  return table;
}
constexpr std::array<ListCharacter, 256> listCharacters = makeListCharacters();

}  // namespace

int splitListRemovingBlanks(std::span<char> text, std::vector<std::string_view>& items) {
  if (text.empty()) return 0;
  char* const end = text.data() + text.size();
  int count = 1;
  // countListItems keeps one depth over the whole text; the cursor starts
  // each item afresh at 0.
  int listDepth = 0;
  int itemDepth = 0;
  char* itemBegin = text.data();
  char* out = itemBegin;
  char* in = itemBegin;
  while (in != end) {
    const char c = *in;
    const ListCharacter kind = listCharacters[static_cast<unsigned char>(c)];
    if (kind == ListCharacter::Plain) {
      *out++ = c;
      ++in;
      continue;
    }
    switch (kind) {
      case ListCharacter::Blank:
        ++in;
        continue;
      case ListCharacter::Quote: {
        // A quoted run, up to and including its closing quote (or the end), is kept whole.
        const void* closing = std::memchr(in + 1, '"', static_cast<std::size_t>(end - in - 1));
        char* const runEnd = closing != nullptr ? static_cast<char*>(const_cast<void*>(closing)) + 1 : end;
        const auto length = static_cast<std::size_t>(runEnd - in);
        std::memmove(out, in, length);
        out += length;
        in = runEnd;
        continue;
      }
      case ListCharacter::Open:
        ++listDepth;
        ++itemDepth;
        break;
      case ListCharacter::Close:
        --listDepth;
        --itemDepth;
        break;
      case ListCharacter::Comma:
        if (listDepth <= 0) ++count;
        if (itemDepth <= 0) {
          items.emplace_back(itemBegin, static_cast<std::size_t>(out - itemBegin));
          ++in;
          itemBegin = in;
          out = in;
          itemDepth = 0;
          continue;
        }
        break;
      case ListCharacter::Plain:
        break;
    }
    *out++ = c;
    ++in;
  }
  // A comma at the very end of the text is not followed by an empty item.
  if (itemBegin != end) items.emplace_back(itemBegin, static_cast<std::size_t>(out - itemBegin));
  return count;
}

int countBracketedItems(std::string_view text, std::size_t* closingIndex) {
  int count = (!text.empty() && text.front() == ')') ? 0 : 1;
  BoundaryScanner scanner(text);
  for (;;) {
    const BoundaryScanner::Boundary boundary = scanner.next();
    switch (boundary.mark) {
      case BoundaryScanner::Mark::Separator:
        ++count;
        break;
      case BoundaryScanner::Mark::Closing:
        if (closingIndex != nullptr) *closingIndex = boundary.index;
        return count;
      case BoundaryScanner::Mark::None:
        return -1;
    }
  }
}

namespace {

// Deletes every blank outside quotes of the size characters at bytes, moving
// the kept ones down; returns how many are kept. Its loops move pointers, not
// indexes: expressions-l 66 K instructions (1.0 %).
std::size_t keptAfterRemovingBlanks(char* const bytes, const std::size_t size) {
  const char* const end = bytes + size;
  // Most texts that reach here (operands, names) have no blank at all: up to
  // the first blank outside quotes nothing moves.
  char* in = bytes;
  while (in != end && *in != ' ') {
    if (*in == '"') {
      // Without a closing quote the rest of the text is quoted.
      void* closing = std::memchr(in + 1, '"', static_cast<std::size_t>(end - in - 1));
      if (closing == nullptr) return size;
      in = static_cast<char*>(closing);
    }
    ++in;
  }
  char* out = in;
  while (in != end) {
    const char c = *in;
    if (c == ' ') {
      ++in;
      continue;
    }
    if (c == '"') {
      // A quoted run, up to and including its closing quote (or the end), is kept whole.
      const void* closing = std::memchr(in + 1, '"', static_cast<std::size_t>(end - in - 1));
      const char* const runEnd = closing != nullptr ? static_cast<const char*>(closing) + 1 : end;
      const auto length = static_cast<std::size_t>(runEnd - in);
      std::memmove(out, in, length);
      out += length;
      in += length;
      continue;
    }
    *out++ = c;
    ++in;
  }
  return static_cast<std::size_t>(out - bytes);
}

}  // namespace

std::string_view removeBlanks(std::span<char> text) {
  return {text.data(), keptAfterRemovingBlanks(text.data(), text.size())};
}

void removeBlanks(std::string& text) {
  const std::size_t kept = keptAfterRemovingBlanks(text.data(), text.size());
  if (kept != text.size()) text.resize(kept);
}

bool isValidName(std::string& text) {
  removeBlanks(text);
  if (text.empty() || !isAsciiLetter(text.front())) return false;

  // The name runs up to the first '(' (or the end); its characters are
  // checked on the way there, not after a find of the '(' (variables-l 678 K
  // instructions, 1.8 %; labels-l 1.5 %).
  std::size_t nameEnd = 1;
  while (nameEnd < text.size() && text[nameEnd] != '(') {
    const char c = text[nameEnd];
    if (!isNameCharacter(c)) {
      // The text is left cut at its '(' so that the message shows the bad name alone.
      text.resize(std::min(text.find('(', nameEnd), text.size()));
      return false;
    }
    ++nameEnd;
  }
  // Only the first MaxNameLength characters of the name count; the subscript part stays.
  if (nameEnd > MaxNameLength) text.erase(MaxNameLength, nameEnd - MaxNameLength);
  return !mayNameConstant(text) || findConstant(text) == 0;
}

std::optional<std::string_view> bareName(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  if (start == text.size() || !isAsciiLetter(text[start])) return std::nullopt;
  std::size_t end = start + 1;
  while (end < text.size() && isNameCharacter(text[end])) ++end;
  for (std::size_t i = end; i < text.size(); ++i) {
    if (text[i] != ' ') return std::nullopt;
  }
  const std::string_view name = text.substr(start, end - start);
  if (name.size() <= MaxNameLength && mayNameConstant(name) && findConstant(name) != 0) return std::nullopt;
  return name.substr(0, MaxNameLength);
}

}  // namespace zolc
