/*
 * Keeps one text in two forms, the client's UTF-8 and the bytes that are compiled, and translates
 * places between them. A client position becomes a byte of its client line and then, for a code
 * page, a count of characters, which is the offset in the compiled line; positionOf goes the other
 * way. The compile, the index built from it and the checkpoints are kept after first use, which
 * holds because the text never changes after construction. Const methods fill them without a lock,
 * so calls on one document must not overlap.
 */
#include "tools/lsp/document.h"

#include <algorithm>
#include <new>

#include "tools/common/diagnostic_places.h"

namespace zolc::lsp {

// Both bytes_ and clientLines_ are made from text_, so text_ must stay declared before them. The
// lsp:: qualifier is needed because the member compiledBytes() would otherwise hide the free
// function.
Document::Document(std::string text, int version, CodePage page, PositionEncoding encoding,
                   const Country& processCountry)
    : text_(std::move(text)),
      bytes_(page == CodePage::Utf8 ? std::string() : lsp::compiledBytes(text_, page)),
      version_(version),
      page_(page),
      encoding_(encoding),
      country_(countryFor(page, processCountry)),
      clientLines_(text_) {}

// Line ends are ASCII in every page, so both texts have the same lines; within
// a line a code page has one byte per character.
Position Document::positionOf(int physicalLine, std::size_t offset) const {
  const std::string_view clientLine = clientLines_.lineText(physicalLine);
  LinePlace place;
  if (page_ == CodePage::Utf8 && encoding_ == PositionEncoding::Utf8) {
    place.column = std::min(offset, clientLine.size());  // columns are the bytes
  } else if (page_ == CodePage::Utf8) {
    const auto before = [offset](const LinePlace& at) { return at.byte <= offset; };
    place = placeOfByte(clientLine, checkpointBefore(physicalLine, clientLine, before), offset, encoding_);
  } else {
    // Here the offset counts characters, not client bytes: after "é", two bytes in UTF-8, the
    // compiled offset is 1.
    const auto before = [offset](const LinePlace& at) { return at.character <= offset; };
    place = placeOfCharacter(clientLine, checkpointBefore(physicalLine, clientLine, before), offset, encoding_);
  }
  return Position{static_cast<std::size_t>(std::max(physicalLine, 1) - 1), place.column};
}

template <class Before>
LinePlace Document::checkpointBefore(int physicalLine, std::string_view clientLine, Before&& before) const {
  if (clientLine.size() <= CheckpointBytes) return {};
  auto [entry, made] = checkpoints_.try_emplace(physicalLine);
  std::vector<LinePlace>& places = entry->second;
  if (made) {
    try {
      LinePlace place;
      // A line of 10000 ASCII bytes gets places at 0, 4096 and 8192; offset 5000 is then counted
      // from 4096.
      while (place.byte < clientLine.size()) {
        places.push_back(place);
        place = placeOfByte(clientLine, place, place.byte + CheckpointBytes, encoding_);
      }
    } catch (...) {
      // The entry went in empty before the places were made. Left behind after a failure, it would
      // pass for a finished list on the next call.
      checkpoints_.erase(entry);
      throw;
    }
  }
  // The places rise in every member: the last one that is still before.
  const auto after = std::partition_point(places.begin(), places.end(), before);
  return after == places.begin() ? LinePlace{} : *(after - 1);
}

Range Document::rangeOf(int physicalLine, std::size_t begin, std::size_t end) const {
  return Range{positionOf(physicalLine, begin), positionOf(physicalLine, end)};
}

Range Document::lineRange(int physicalLine) const {
  // The end npos relies on positionOf cutting an offset to the line's length.
  return rangeOf(physicalLine, 0, std::string_view::npos);
}

Range Document::rangeOf(SourceSpan span) const {
  const tools::LineSpan place = tools::lineSpanOf(compiled().model, span);
  return rangeOf(place.line, place.begin, place.end);
}

std::optional<std::uint32_t> Document::compiledOffset(const Position& position) const {
  const auto place = compiledPlace(position);
  const ScriptModel& model = compiled().model;
  // The model can hold fewer lines than the client's text, so the line is checked again here.
  if (!place || static_cast<std::size_t>(place->first) > model.lines.size()) return std::nullopt;
  const SourceSpan line = model.lines[static_cast<std::size_t>(place->first - 1)].text;
  // A column past the end stays on its line: with a line spanning 20 to 25, column 9 gives 25, not
  // 29.
  return static_cast<std::uint32_t>(std::min<std::size_t>(line.begin + place->second, line.end));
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
  // The subtraction works only because lineText returns a view into text_ itself.
  return static_cast<std::size_t>(line.data() - text_.data()) +
         byteOfColumn(line, position.character, encoding_);
}

std::size_t Document::compiledOffsetOf(std::string_view clientLine, std::size_t byteInClientLine) const {
  return page_ == CodePage::Utf8 ? byteInClientLine : characterIndexOfByte(clientLine, byteInClientLine);
}

const DocumentCompile& Document::compiled() const {
  if (!compiled_) {
    auto made = std::make_unique<DocumentCompile>();
    // A document whose model would not fit the server's memory bound is
    // served without one: its diagnostics at their lines, no symbols.
    made->result = compileBuffer("DOCUMENT.ZOS", compiledBytes(), country_, /*keepConsole=*/false, &made->model,
                                 modelByteLimitFor(compiledBytes()));
    // A compile that ran out of memory knows only part of the script: no answer is made of it.
    if (made->result.outOfMemory) throw std::bad_alloc();
    // Stored only once the memory check has passed, so after a throw the next call compiles again
    // instead of returning a partial model.
    compiled_ = std::move(made);
  }
  return *compiled_;
}

const ScriptIndex& Document::index() const {
  if (!index_) index_ = std::make_unique<ScriptIndex>(compiled().model, compiledBytes(), country_);
  return *index_;
}

}  // namespace zolc::lsp
