// Text routines shared by statements and expressions: comma lists, blanks
// and names.
//
// An item boundary is a comma outside double quotes at a parenthesis depth of
// 0 or less ('(' +1, ')' -1, counted outside quotes).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/name_hash.h"

namespace zolc {

// Only the first MaxNameLength characters of a name count.
inline constexpr std::size_t MaxNameLength = 32;

// One running split of a comma list. Items are views into the text, which must
// outlive the cursor.
class ListCursor {
 public:
  explicit ListCursor(std::string_view text);
  // The next item, or nullopt when the list is finished. A comma that is the
  // last character of the text is not followed by an empty item.
  std::optional<std::string_view> nextListItem();
  bool finished() const { return finished_; }

 private:
  std::string_view rest_;
  bool finished_;
};

// 0 for an empty text, otherwise 1 + the number of separating commas.
int countListItems(std::string_view text);

// countListItems and the items of a ListCursor, from one scan that also
// deletes the blanks outside quotes of every item in place: appends the items
// (views into text, each cut down to its kept characters) to items and
// returns the count. An item's blanks do not move its boundaries, so the
// items are split where the cursor splits the text as it was.
int splitListRemovingBlanks(std::span<char> text, std::vector<std::string_view>& items);

// text starts just after an opening parenthesis. Returns the number of items up
// to the ')' that closes it (0 for "()"), or -1 when none does. closingIndex, if
// given, receives the index of that ')' in text (the caller cuts the text there).
int countBracketedItems(std::string_view text, std::size_t* closingIndex = nullptr);

// Deletes every blank outside double quotes, in place.
void removeBlanks(std::string& text);

// The same for characters in place: they are moved down over the deleted
// blanks, and the kept ones returned.
std::string_view removeBlanks(std::span<char> text);

// Checks a name (with an optional subscript part from its first '('): blanks
// removed, a letter first, then letters, digits or '_', cut to 32 characters,
// not a predefined constant. Changes text (blanks removed, name cut; on a
// character-check failure the text stays cut at its '(').
bool isValidName(std::string& text);

// The name a bare name stands for: text that is a letter, then letters,
// digits or '_', with blanks at its edges only, and no predefined constant;
// cut to MaxNameLength, as isValidName leaves it. nullopt for any other text.
std::optional<std::string_view> bareName(std::string_view text);

}  // namespace zolc
