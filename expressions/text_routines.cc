// Text routines shared by statements and expressions: comma lists, blanks
// and names.
//
// Every comma-list routine uses the same item boundary: a comma outside double
// quotes at a parenthesis depth of 0 or less. The depth rules are kept literal
// (a ')' before its '(' drives the depth negative, and commas there still
// separate), because the argument counts that statements check depend on them.
#include "expressions/text_routines.h"

#include "expressions/literals.h"

namespace zolc {

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a comma list one character at a time by the item boundary rule.
class BoundaryScanner {
 public:
  enum class Mark { None, Separator, Closing };

  // Separator: a comma that ends an item. Closing: the ')' that takes the depth
  // below 0, which closes a bracketed list (plain lists read on past it).
  Mark next(char c) {
    if (c == '"') {
      inQuotes_ = !inQuotes_;
    } else if (!inQuotes_) {
      if (c == '(') {
        ++depth_;
      } else if (c == ')') {
        if (--depth_ == -1) return Mark::Closing;
      } else if (c == ',' && depth_ <= 0) {
        return Mark::Separator;
      }
    }
    return Mark::None;
  }

 private:
  bool inQuotes_ = false;
  int depth_ = 0;
};

// Index of the first separating comma of text, or npos.
std::size_t firstSeparatingComma(std::string_view text) {
  BoundaryScanner scanner;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (scanner.next(text[i]) == BoundaryScanner::Mark::Separator) return i;
  }
  return std::string_view::npos;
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
  BoundaryScanner scanner;
  for (char c : text) {
    if (scanner.next(c) == BoundaryScanner::Mark::Separator) ++count;
  }
  return count;
}

int countBracketedItems(std::string_view text, std::size_t* closingIndex) {
  int count = (!text.empty() && text.front() == ')') ? 0 : 1;
  BoundaryScanner scanner;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (scanner.next(text[i])) {
      case BoundaryScanner::Mark::Separator:
        ++count;
        break;
      case BoundaryScanner::Mark::Closing:
        if (closingIndex != nullptr) *closingIndex = i;
        return count;
      case BoundaryScanner::Mark::None:
        break;
    }
  }
  return -1;
}

void removeBlanks(std::string& text) {
  bool inQuotes = false;
  std::size_t out = 0;
  for (char c : text) {
    if (c == '"') inQuotes = !inQuotes;
    if (c == ' ' && !inQuotes) continue;
    text[out++] = c;
  }
  text.resize(out);
}

bool isValidName(std::string& text) {
  removeBlanks(text);
  if (text.empty() || !isAsciiLetter(text.front())) return false;

  std::string subscripts;
  std::size_t open = text.find('(', 1);
  if (open != std::string::npos) {
    subscripts = text.substr(open);
    text.resize(open);
  }
  for (std::size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    // The text stays cut at its '(' so that the message shows the bad name alone.
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_') return false;
  }
  if (text.size() > MaxNameLength) text.resize(MaxNameLength);
  text += subscripts;
  return findConstant(text) == 0;
}

}  // namespace zolc
