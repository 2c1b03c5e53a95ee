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

// The text after a WorkspaceEdit's edits of uri, applied from the last to the first.
inline std::string applied(const Document& document, const nlohmann::json& edit, const std::string& uri) {
  std::vector<std::pair<std::size_t, std::pair<std::size_t, std::string>>> edits;
  for (const nlohmann::json& change : edit.at("changes").at(uri)) {
    const auto start = positionFromJson(change["range"]["start"]);
    const auto end = positionFromJson(change["range"]["end"]);
    edits.push_back({document.textOffset(*start), {document.textOffset(*end), change["newText"].get<std::string>()}});
  }
  std::sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string text = document.text();
  for (const auto& [begin, rest] : edits) text.replace(begin, rest.first - begin, rest.second);
  return text;
}

}  // namespace zolc::lsp::testing
