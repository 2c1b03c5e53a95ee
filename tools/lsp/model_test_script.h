// For the tests of the features read from the script model: a document of
// one script, with the place of a marker in it, and edits applied to it.
#pragma once

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lsp/span_text.h"
#include "tools/lsp/protocol.h"

namespace zolc::lsp::testing {

inline constexpr char Cursor = '|';

struct Script {
  // The text with its Cursor taken out, and the cursor's offset.
  explicit Script(std::string_view marked)
      : cursor(static_cast<std::uint32_t>(std::min(marked.find(Cursor), marked.size()))),
        document(withoutCursor(marked), 1, CodePage::Utf8, PositionEncoding::Utf16) {}

  static std::string withoutCursor(std::string_view marked) {
    std::string text(marked);
    if (const std::size_t at = text.find(Cursor); at != std::string::npos) text.erase(at, 1);
    return text;
  }

  const DocumentCompile& compiled() const { return document.compiled(); }
  std::uint32_t offsetOf(std::string_view text) const {
    return static_cast<std::uint32_t>(document.text().find(text));
  }

  std::uint32_t cursor;
  Document document;
};

// The byte offset of a position in an ASCII text as an editor counts its
// lines: each ends at CR LF, a lone CR or a lone LF, a Ctrl-Z is a character.
inline std::size_t editorOffset(std::string_view text, std::size_t line, std::size_t character) {
  std::size_t at = 0;
  for (; line > 0 && at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    if (text[at] == '\r' || text[at] == '\n') --line;
  }
  return std::min(at + character, text.size());
}

// The text after a WorkspaceEdit's edits of uri, applied from the last to the first.
inline std::string applied(const Document& document, const nlohmann::json& edit, const std::string& uri) {
  const std::string& text = document.text();
  const auto offset = [&](const nlohmann::json& position) {
    return editorOffset(text, position["line"].get<std::size_t>(), position["character"].get<std::size_t>());
  };
  std::vector<std::pair<std::size_t, std::pair<std::size_t, std::string>>> edits;
  for (const nlohmann::json& change : edit.at("changes").at(uri)) {
    edits.push_back({offset(change["range"]["start"]), {offset(change["range"]["end"]), change["newText"].get<std::string>()}});
  }
  std::sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string result = text;
  for (const auto& [begin, rest] : edits) result.replace(begin, rest.first - begin, rest.second);
  return result;
}

}  // namespace zolc::lsp::testing
