/*
 * Walks from a file's folder towards the file system root and merges what each .editorconfig says
 * about that file. editorConfigFor hands each text to parseEditorConfig with the file's path
 * relative to that folder; the parser asks sectionMatches at a header whether the lines below
 * count, and that runs the recursive glob matcher. Within one text a later section overwrites an
 * earlier one, while between files takeUnsetFrom fills only gaps, so the walk has to go from the
 * nearest folder outwards.
 */
#include "tools/zolc_fmt/editorconfig.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zolc::fmt {

namespace {

std::string lower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

// The result is a view into the caller's text and lives no longer than it. It also drops the CR
// that getline leaves on a CRLF line.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Glob matching as editorconfig defines it: * any run but '/', ** any run,
// ? one character but '/', [set] and [!set], {a,b} alternatives, {n..m} numbers.
bool matchGlob(std::string_view glob, std::string_view path, int depth = 0);

bool matchAlternatives(std::string_view glob, std::size_t open, std::string_view path, int depth) {
  // The matching '}' and the top-level commas between.
  int nesting = 0;
  std::size_t close = std::string_view::npos;
  std::vector<std::size_t> commas;
  for (std::size_t at = open + 1; at < glob.size(); ++at) {
    // A comma inside an inner pair does not split: in {a,{b,c}} only the first comma is recorded,
    // as nesting is 1 at the second.
    if (glob[at] == '{') ++nesting;
    if (glob[at] == '}') {
      if (nesting == 0) {
        close = at;
        break;
      }
      --nesting;
    }
    if (glob[at] == ',' && nesting == 0) commas.push_back(at);
  }
  const std::string_view rest = close == std::string_view::npos ? std::string_view() : glob.substr(close + 1);
  if (close == std::string_view::npos) {
    // An unclosed brace is a plain character.
    return !path.empty() && path[0] == '{' && matchGlob(glob.substr(open + 1), path.substr(1), depth + 1);
  }
  const std::string_view inside = glob.substr(open + 1, close - open - 1);
  if (commas.empty()) {
    // {n..m}: a whole number in the range.
    const std::size_t dots = inside.find("..");
    if (dots != std::string_view::npos) {
      try {
        const long low = std::stol(std::string(inside.substr(0, dots)));
        const long high = std::stol(std::string(inside.substr(dots + 2)));
        // Longer and longer prefixes are tried, because the rest must fit too: for {1..12}.zos and
        // 12.zos, 1 is in range but .zos does not match 2.zos, then 12 succeeds.
        for (std::size_t length = 1; length <= path.size(); ++length) {
          const std::string digits(path.substr(0, length));
          if (digits.find_first_not_of("-0123456789") != std::string::npos) break;
          const long value = std::stol(digits);
          if (value >= std::min(low, high) && value <= std::max(low, high) &&
              matchGlob(rest, path.substr(length), depth + 1)) {
            return true;
          }
        }
      } catch (const std::exception&) {
      }
      return false;
    }
    // {word}: the braces themselves.
    // Appended piece by piece: GCC 12 warns falsely (restrict) on "..." + string.
    std::string braces("\\{");
    braces.append(inside).append("\\}").append(rest);
    return matchGlob(braces, path, depth + 1);
  }
  std::size_t start = open + 1;
  commas.push_back(close);
  for (std::size_t comma : commas) {
    // The rest is joined to each alternative so that a failure behind the brace goes on to the
    // next one: {a,ab}c on abc fails as ac and matches as abc.
    const std::string alternative = std::string(glob.substr(start, comma - start)) + std::string(rest);
    if (matchGlob(alternative, path, depth + 1)) return true;
    start = comma + 1;
  }
  return false;
}

// Plain characters are consumed in the loop; a star or a brace hands the remainder to a deeper
// call and returns its answer. A match needs glob and path to end together.
bool matchGlob(std::string_view glob, std::string_view path, int depth) {
  // Patterns are short; the depth guards against a pathological one.
  if (depth > 64) return false;
  while (!glob.empty()) {
    const char c = glob[0];
    if (c == '*') {
      const bool any = glob.size() > 1 && glob[1] == '*';
      const std::string_view rest = glob.substr(any ? 2 : 1);
      for (std::size_t length = 0; length <= path.size(); ++length) {
        if (length > 0 && !any && path[length - 1] == '/') break;
        if (matchGlob(rest, path.substr(length), depth + 1)) return true;
      }
      return false;
    }
    // Comes before the test for an empty path, because an alternative may be empty: {,x} matches
    // an empty path.
    if (c == '{') return matchAlternatives(glob, 0, path, depth);
    if (path.empty()) return false;
    if (c == '?') {
      if (path[0] == '/') return false;
    } else if (c == '[') {
      const std::size_t close = glob.find(']', 1);
      if (close == std::string_view::npos) {
        if (path[0] != '[') return false;
      } else {
        std::string_view set = glob.substr(1, close - 1);
        const bool negated = !set.empty() && set[0] == '!';
        if (negated) set.remove_prefix(1);
        bool found = false;
        for (std::size_t at = 0; at < set.size(); ++at) {
          // A '-' between two characters is a range, one at the end of the set stands for itself;
          // at += 2 and the loop's own step pass all three characters.
          if (at + 2 < set.size() && set[at + 1] == '-') {
            found = found || (path[0] >= set[at] && path[0] <= set[at + 2]);
            at += 2;
          } else {
            found = found || path[0] == set[at];
          }
        }
        // Equal means a plain set without a hit or a negated set with one. The '/' test keeps [!a]
        // from crossing into another folder.
        if (found == negated || path[0] == '/') return false;
        glob.remove_prefix(close + 1);
        path.remove_prefix(1);
        continue;
      }
    } else if (c == '\\' && glob.size() > 1) {
      if (path[0] != glob[1]) return false;
      glob.remove_prefix(1);
    } else if (path[0] != c) {
      return false;
    }
    glob.remove_prefix(1);
    path.remove_prefix(1);
  }
  return path.empty();
}

}  // namespace

void EditorConfig::takeUnsetFrom(const EditorConfig& farther) {
  // The test is whether a value is present, not what it is: a nearer false, such as indent_style =
  // space, holds against a farther true.
  if (!tabs) tabs = farther.tabs;
  if (!indentSize) indentSize = farther.indentSize;
  if (!crlf) crlf = farther.crlf;
  if (!trimTrailingWhitespace) trimTrailingWhitespace = farther.trimTrailingWhitespace;
}

bool sectionMatches(std::string_view glob, std::string_view relativePath) {
  // A glob without '/' matches the file's name in any folder; one with '/'
  // is anchored at the .editorconfig's folder.
  std::string pattern(glob);
  if (pattern.find('/') == std::string::npos) {
    std::string anywhere("**/");
    anywhere += pattern;
    std::string rooted("/");
    rooted += relativePath;
    return matchGlob(anywhere, rooted);
  }
  if (pattern[0] == '/') pattern.erase(0, 1);
  return matchGlob(pattern, relativePath);
}

ParsedEditorConfig parseEditorConfig(std::string_view text, std::string_view relativePath) {
  ParsedEditorConfig parsed;
  bool preamble = true;
  bool applies = false;
  std::istringstream lines{std::string(text)};
  for (std::string raw; std::getline(lines, raw);) {
    const std::string_view line = trimmed(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      // The last ']' closes the header, so a set inside the glob survives: [[ab].zos] gives
      // [ab].zos.
      const std::size_t close = line.rfind(']');
      preamble = false;
      applies = close != std::string_view::npos && close > 1 && sectionMatches(line.substr(1, close - 1), relativePath);
      continue;
    }
    const std::size_t equals = line.find_first_of("=:");
    if (equals == std::string_view::npos) continue;
    const std::string key = lower(trimmed(line.substr(0, equals)));
    const std::string value = lower(trimmed(line.substr(equals + 1)));
    if (preamble) {
      if (key == "root") parsed.root = value == "true";
      continue;
    }
    if (!applies) continue;
    EditorConfig& properties = parsed.properties;
    if (key == "indent_style") {
      if (value == "tab" || value == "space") properties.tabs = value == "tab";
      if (value == "unset") properties.tabs.reset();
    } else if (key == "indent_size") {
      if (value == "unset" || value == "tab") {
        properties.indentSize.reset();
      } else if (!value.empty() && value.size() <= 3 && value.find_first_not_of("0123456789") == std::string::npos) {
        properties.indentSize = std::stoi(value);
      }
    } else if (key == "end_of_line") {
      if (value == "lf" || value == "crlf") properties.crlf = value == "crlf";
      if (value == "unset" || value == "cr") properties.crlf.reset();
    } else if (key == "trim_trailing_whitespace") {
      if (value == "true" || value == "false") properties.trimTrailingWhitespace = value == "true";
      if (value == "unset") properties.trimTrailingWhitespace.reset();
    }
  }
  return parsed;
}

EditorConfig editorConfigFor(const std::string& path) {
  namespace fs = std::filesystem;
  EditorConfig found;
  std::error_code error;
  fs::path file = fs::absolute(path, error);
  if (error) return found;
  // Removes . and .. by text alone, without following symbolic links, so that each parent_path
  // step is one folder up.
  file = file.lexically_normal();
  for (fs::path folder = file.parent_path();; folder = folder.parent_path()) {
    std::ifstream in(folder / ".editorconfig", std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      const std::string relative = file.lexically_relative(folder).generic_string();
      const ParsedEditorConfig parsed = parseEditorConfig(text.str(), relative);
      found.takeUnsetFrom(parsed.properties);
      if (parsed.root) break;
    }
    // The root folder is its own parent, which ends the walk when no file says root = true.
    if (folder == folder.parent_path()) break;
  }
  return found;
}

}  // namespace zolc::fmt
