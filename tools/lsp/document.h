// One open document: its text as the client sent it, the bytes the compiler
// sees, and the places of both in client positions.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "context/script_model.h"
#include "driver/buffer_compile.h"
#include "tools/common/source_lines.h"
#include "tools/lsp/code_page.h"
#include "tools/lsp/script_index.h"
#include "tools/lsp/text_positions.h"

namespace zolc::lsp {

// A place in client terms: 0-based line, column in units of the position encoding.
struct Position {
  std::size_t line = 0;
  std::size_t character = 0;
  bool operator==(const Position&) const = default;
};

struct Range {
  Position start;
  Position end;
};

// A compile of a document's bytes with its script model: made once for a
// text, and what every answer about that text reads.
struct DocumentCompile {
  BufferCompileResult result;  // without the console
  ScriptModel model;
};

class Document {
 public:
  // processCountry: the country settings of the process, which the page's
  // upper-case table completes (see countryFor).
  Document(std::string text, int version, CodePage page, PositionEncoding encoding,
           const Country& processCountry = Country());
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  int version() const { return version_; }
  // A change that leaves the text as it is.
  void setVersion(int version) { version_ = version; }
  const std::string& text() const { return text_; }
  // The byte offset in text() of a client position; past the last line, the end.
  std::size_t textOffset(const Position& position) const;
  CodePage codePage() const { return page_; }
  // The country settings the document compiles with: the page's upper-case table.
  const Country& country() const { return country_; }
  // The bytes the compiler sees.
  std::string_view compiledBytes() const { return page_ == CodePage::Utf8 ? text_ : bytes_; }

  // The client position of byte offset in physical line (1-based) of the compiled bytes.
  Position positionOf(int physicalLine, std::size_t offset) const;
  Range rangeOf(int physicalLine, std::size_t begin, std::size_t end) const;
  // The whole of a physical line.
  Range lineRange(int physicalLine) const;
  // The client range of a span of the compiled bytes (cut at the end of the line it begins on).
  Range rangeOf(SourceSpan span) const;
  // The physical line (1-based) and byte offset in the compiled bytes of a
  // client position, when the line exists.
  std::optional<std::pair<int, std::size_t>> compiledPlace(const Position& position) const;
  // The offset in the compiled bytes of a client position, when its line exists.
  std::optional<std::uint32_t> compiledOffset(const Position& position) const;

  // The compile of the text and its model, made on first use; throws
  // std::bad_alloc when memory ran out for it.
  const DocumentCompile& compiled() const;
  // The labels and variables of that compile, gathered on first use.
  const ScriptIndex& index() const;

 private:
  std::size_t compiledOffsetOf(std::string_view clientLine, std::size_t byteInClientLine) const;
  // The last checkpoint of a long client line at or before the place that
  // stands before stops(place) fails; the line's start for a short line.
  template <class Before>
  LinePlace checkpointBefore(int physicalLine, std::string_view clientLine, Before&& before) const;

  std::string text_;   // UTF-8, as received
  std::string bytes_;  // the compiled bytes, for a code page other than UTF-8
  int version_;
  CodePage page_;
  PositionEncoding encoding_;
  Country country_;
  tools::SourceLineMap clientLines_;
  mutable std::unique_ptr<DocumentCompile> compiled_;
  mutable std::unique_ptr<ScriptIndex> index_;
  // Places every CheckpointBytes along the client lines longer than that,
  // made on first use: a position in a long line is counted from the
  // checkpoint before it, not from the line's start, so that the positions
  // of a line cost time in proportion to its length, not to its square.
  static constexpr std::size_t CheckpointBytes = 4096;
  mutable std::unordered_map<int, std::vector<LinePlace>> checkpoints_;
};

}  // namespace zolc::lsp
