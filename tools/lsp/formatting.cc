/*
 * Formats a document, or a range of its lines, and reduces the outcome to a single text edit. The
 * request's options are laid over the formatter's defaults, the formatter runs on the bytes in the
 * document's code page, and its result is turned back into UTF-8. Old and new text are then
 * compared line by line from both ends, and only the lines between the common head and tail go
 * into the edit.
 */
#include "tools/lsp/formatting.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "format/script_formatter.h"
#include "tools/lsp/code_page.h"
#include "tools/lsp/protocol.h"

namespace zolc::lsp {

namespace {

using nlohmann::json;

// The lines of a text with their line ends (CR LF, a lone CR, a lone LF), as
// the server counts lines.
std::vector<std::string_view> linesWithEnds(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\r' && text[at] != '\n') continue;
    // CR LF is one line end: stepping onto the LF keeps both in the same line.
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    lines.push_back(text.substr(start, at + 1 - start));
    start = at + 1;
  }
  // A last line without a line end is kept, but a text that ends in one gets no empty line after
  // it.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// An option that is missing or of the wrong type leaves the formatter's default in place.
format::FormatOptions optionsFrom(const json& params) {
  format::FormatOptions options;
  const auto given = params.find("options");
  if (given == params.end() || !given->is_object()) return options;
  if (const auto spaces = given->find("insertSpaces"); spaces != given->end() && spaces->is_boolean()) {
    options.indentStyle = spaces->get<bool>() ? format::IndentStyle::Spaces : format::IndentStyle::Tabs;
  }
  if (const auto size = given->find("tabSize"); size != given->end() && size->is_number_integer()) {
    options.indentWidth = static_cast<int>(std::clamp<std::int64_t>(size->get<std::int64_t>(), 0, format::MaxIndentWidth));
  }
  if (const auto trim = given->find("trimTrailingWhitespace"); trim != given->end() && trim->is_boolean()) {
    options.trimTrailingBlanks = trim->get<bool>();
  }
  return options;
}

}  // namespace

json formattingEdits(const Document& document, const json& params, PositionEncoding encoding, bool withRange) {
  format::FormatOptions options = optionsFrom(params);
  if (withRange) {
    const auto range = params.find("range");
    if (range == params.end() || !range->is_object()) throw std::invalid_argument("missing \"range\"");
    const auto start = positionFromJson(range->value("start", json()));
    const auto end = positionFromJson(range->value("end", json()));
    if (!start || !end) throw std::invalid_argument("\"range\" must hold a start and an end");
    const auto lineNumber = [](std::size_t line) {
      // Stays one below the largest value so that adding 1 for the formatter's 1-based lines
      // cannot wrap to 0.
      return static_cast<std::uint32_t>(std::min<std::size_t>(line, UINT32_MAX - 1));
    };
    options.firstLine = lineNumber(start->line) + 1;
    // A range that ends at the start of a line leaves that line out.
    const bool endsAtLineStart = end->character == 0 && end->line > start->line;
    options.lastLine = lineNumber(end->line) + (endsAtLineStart ? 0 : 1);
  }
  const std::string& text = document.text();
  // Converting the bytes back must give the same text; otherwise the edit would replace characters
  // that the code page cannot hold.
  if (document.codePage() != CodePage::Utf8 && utf8Text(document.compiledBytes(), document.codePage()) != text) {
    return json::array();
  }
  const format::FormatResult result = format::formatScript(document.compiledBytes(), options, document.country());
  if (!result.changed) return json::array();
  const std::string formatted = utf8Text(result.text, document.codePage());
  const std::vector<std::string_view> before = linesWithEnds(text);
  const std::vector<std::string_view> after = linesWithEnds(formatted);
  std::size_t first = 0;
  while (first < before.size() && first < after.size() && before[first] == after[first]) ++first;
  std::size_t same = 0;
  // Counting only what lies beyond first keeps the common tail from overlapping the common head.
  // With two equal lines before and three after, first is 2 and same is 0, so the edit inserts one
  // line.
  while (same < before.size() - first && same < after.size() - first &&
         before[before.size() - 1 - same] == after[after.size() - 1 - same]) {
    ++same;
  }
  const std::size_t beforeEnd = before.size() - same;
  // The end of an edit is exclusive, so it is the start of the first line of the common tail.
  Position endPosition{beforeEnd, 0};
  if (beforeEnd == before.size() && !before.empty()) {
    // The edit runs to the end of the document: past its last line end, or
    // to the end of a last line that has none.
    const std::string_view last = before.back();
    if (last.back() != '\n' && last.back() != '\r') {
      endPosition = Position{before.size() - 1, columnOfByte(last, last.size(), encoding)};
    }
  }
  std::string newText;
  for (std::size_t line = first; line < after.size() - same; ++line) newText += after[line];
  const Range range{Position{first, 0}, endPosition};
  return json::array({{{"range", toJson(range)}, {"newText", newText}}});
}

}  // namespace zolc::lsp
