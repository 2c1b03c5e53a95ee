/*
 * Holds a document's client text beside its compiled bytes and translates places between the two.
 * For Utf8 both are the same bytes and offsets pass straight through; for a single-byte page a
 * compiled offset is a character index in the client's line. Columns are then converted by the
 * position encoding.
 */
#include "tools/lsp/document.h"

namespace zolc::lsp {

// Members are initialised in the order of their declaration: bytes_ must use the parameter because
// page_ is not set yet, while compiledLines_ comes after text_, bytes_ and page_, which
// compiledBytes() reads.
Document::Document(std::string text, int version, CodePage page, PositionEncoding encoding,
                   const Country& processCountry)
    : text_(std::move(text)),
      bytes_(page == CodePage::Utf8 ? std::string() : lsp::compiledBytes(text_, page)),
      version_(version),
      page_(page),
      encoding_(encoding),
      country_(countryFor(page, processCountry)),
      clientLines_(text_),
      compiledLines_(compiledBytes()) {}

// Line ends are ASCII in every page, so both texts have the same lines; within
// a line a code page has one byte per character.
Position Document::positionOf(int physicalLine, std::size_t offset) const {
  const std::string_view clientLine = clientLines_.lineText(physicalLine);
  // In a code page line beginning with é, compiled offset 1 is client byte 2.
  const std::size_t byte = page_ == CodePage::Utf8 ? offset : byteOfCharacterIndex(clientLine, offset);
  return Position{static_cast<std::size_t>(std::max(physicalLine, 1) - 1),
                  columnOfByte(clientLine, byte, encoding_)};
}

Range Document::rangeOf(int physicalLine, std::size_t begin, std::size_t end) const {
  return Range{positionOf(physicalLine, begin), positionOf(physicalLine, end)};
}

Range Document::lineRange(int physicalLine) const {
  // The length is taken from the compiled line because rangeOf expects compiled offsets.
  return rangeOf(physicalLine, 0, compiledLines_.lineText(physicalLine).size());
}

std::optional<std::pair<int, std::size_t>> Document::compiledPlace(const Position& position) const {
  if (position.line >= static_cast<std::size_t>(clientLines_.lineCount())) return std::nullopt;
  const int physicalLine = static_cast<int>(position.line) + 1;
  const std::string_view clientLine = clientLines_.lineText(physicalLine);
  const std::size_t byte = byteOfColumn(clientLine, position.character, encoding_);
  return std::make_pair(physicalLine, compiledOffsetOf(clientLine, byte));
}

std::size_t Document::textOffset(const Position& position) const {
  if (position.line >= static_cast<std::size_t>(clientLines_.lineCount())) return text_.size();
  const std::string_view line = clientLines_.lineText(static_cast<int>(position.line) + 1);
  // The subtraction holds because lineText returns a view into text_.
  return static_cast<std::size_t>(line.data() - text_.data()) +
         byteOfColumn(line, position.character, encoding_);
}

std::size_t Document::compiledOffsetOf(std::string_view clientLine, std::size_t byteInClientLine) const {
  return page_ == CodePage::Utf8 ? byteInClientLine : characterIndexOfByte(clientLine, byteInClientLine);
}

const ScriptIndex& Document::index() const {
  // The text never changes after construction, so an index once built stays valid as long as the
  // document.
  if (!index_) index_ = std::make_unique<ScriptIndex>(compiledLines_, country_);
  return *index_;
}

}  // namespace zolc::lsp
