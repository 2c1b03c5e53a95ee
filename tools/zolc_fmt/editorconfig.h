// The .editorconfig properties a formatter of scripts follows: indent_style,
// indent_size, end_of_line and trim_trailing_whitespace, found the usual way
// (every .editorconfig from the file's folder up to one that says root =
// true, nearer files and later sections winning).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolc::fmt {

struct EditorConfig {
  std::optional<bool> tabs;  // indent_style
  std::optional<int> indentSize;
  std::optional<bool> crlf;  // end_of_line (lf or crlf; cr is not followed)
  std::optional<bool> trimTrailingWhitespace;

  // Fills what this one leaves unset from a farther file.
  void takeUnsetFrom(const EditorConfig& farther);
};

// Whether an .editorconfig section's glob matches path, the file's path
// relative to the folder of that .editorconfig ('/' between components).
bool sectionMatches(std::string_view glob, std::string_view relativePath);

// The properties one .editorconfig text gives the file at relativePath, and
// whether it says root = true.
struct ParsedEditorConfig {
  EditorConfig properties;
  bool root = false;
};
ParsedEditorConfig parseEditorConfig(std::string_view text, std::string_view relativePath);

// The properties for the file at path, from the .editorconfig files above it.
EditorConfig editorConfigFor(const std::string& path);

}  // namespace zolc::fmt
