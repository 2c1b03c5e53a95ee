/*
 * Turns the silencing comments of a script into a table that answers whether a finding on a given
 * line is to be left out. One pass over the model's lines parses each comment that starts with the
 * marker, resolves its lint names through findLint, and files them under the whole script or under
 * the next line that holds a statement. Mistakes in the comments are collected as findings of
 * their own. The per-line entries are sorted at the end, which the lookup needs.
 */
#include "lint/lint_directives.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace zolc::lint {

namespace {

constexpr std::string_view Marker = "zolc:";
constexpr std::string_view LineForm = "disable=";
constexpr std::string_view FileForm = "disable-file=";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Only the text is folded to lower case, so the prefix must be given in lower case: "ZOLC:" in a
// script matches Marker.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool holdsStatement(const ScriptModel& model, std::uint32_t line) {
  const auto [first, last] = model.statementsOfLine(line);
  return first < last;
}

}  // namespace

bool SilencingDirectives::silences(LintId lint, std::uint32_t line) const {
  if (wholeFile_.test(static_cast<std::size_t>(lint))) return true;
  // The search depends on the order readDirectives leaves behind: by line, then by lint.
  return std::binary_search(byLine_.begin(), byLine_.end(), std::make_pair(line, lint));
}

SilencingDirectives readDirectives(std::string_view source, const ScriptModel& model) {
  SilencingDirectives directives;
  // Whether a line above the current one holds a statement. Each path through the loop must bring
  // it up to date, or a later disable-file= would be accepted below a statement.
  bool statementSeen = false;
  // The message as a view: a literal made into a string at the call would
  // be built from overlapping pieces that read as misspellings in the binary.
  const auto problem = [&](std::uint32_t begin, std::uint32_t end, std::string_view message) {
    directives.problems_.push_back({LintId::Directive, SourceSpan{begin, end}, std::string(message), {}});
  };
  for (std::uint32_t line = 0; line < model.lines.size(); ++line) {
    const SourceSpan comment = model.lines[line].comment;
    if (comment.empty() || comment.end > source.size()) {
      // Past the first statement only the comments need looking at.
      statementSeen = statementSeen || holdsStatement(model, line);
      continue;
    }
    const bool statementHere = holdsStatement(model, line);
    // After the comment character and the blanks that follow it.
    std::uint32_t at = comment.begin + 1;
    while (at < comment.end && isBlank(source[at])) ++at;
    const std::string_view rest = source.substr(at, comment.end - at);
    if (!startsWithIgnoringCase(rest, Marker)) {
      statementSeen = statementSeen || statementHere;
      continue;
    }
    const std::uint32_t formBegin = at;
    at += static_cast<std::uint32_t>(Marker.size());
    while (at < comment.end && isBlank(source[at])) ++at;
    const std::string_view form = source.substr(at, comment.end - at);
    const bool wholeFile = startsWithIgnoringCase(form, FileForm);
    // The two forms part at their eighth character, '=' against '-', so neither can be taken for
    // the other.
    if (!wholeFile && !startsWithIgnoringCase(form, LineForm)) {
      problem(formBegin, comment.end, "unknown silencing comment: 'zolc:' takes disable= or disable-file=");
      statementSeen = statementSeen || statementHere;
      continue;
    }
    at += static_cast<std::uint32_t>((wholeFile ? FileForm : LineForm).size());
    // The line a disable= silences: the next one that holds a statement.
    std::uint32_t target = line + 1;
    while (target < model.lines.size() && !holdsStatement(model, target)) ++target;
    // A statement on the comment's own line counts too: a disable-file= that trails the first
    // statement is already too late.
    const bool misplaced = wholeFile && (statementSeen || statementHere);
    if (misplaced) problem(formBegin, comment.end, "disable-file= counts only above the first statement");
    if (!wholeFile && target >= model.lines.size()) problem(formBegin, comment.end, "no statement follows to silence");
    // name[,name]...; blanks may stand around the commas.
    for (;;) {
      while (at < comment.end && isBlank(source[at])) ++at;
      const std::uint32_t nameBegin = at;
      while (at < comment.end && isNameCharacter(source[at])) ++at;
      const std::string_view name = source.substr(nameBegin, at - nameBegin);
      // A missing name is reported with an empty span and the list goes on: in
      // "disable=L101,,L103" both lints are still silenced.
      if (name.empty()) {
        problem(nameBegin, nameBegin, "a lint name is missing in the silencing comment");
      } else if (const std::optional<LintId> lint = findLint(name)) {
        // The names of a misplaced disable-file= are still looked up, so unknown ones are
        // reported, but nothing is silenced.
        if (wholeFile && !misplaced) directives.wholeFile_.set(static_cast<std::size_t>(*lint));
        if (!wholeFile && target < model.lines.size()) directives.byLine_.emplace_back(target, *lint);
      } else {
        problem(nameBegin, at, "unknown lint '" + std::string(name) + "' in silencing comment");
      }
      // Looks past the blanks for a comma without moving at. In "disable=L101 , L103 kept on
      // purpose" the comma leads on to L103, and the 'k' after it ends the list, leaving the rest
      // as the reason.
      std::uint32_t after = at;
      while (after < comment.end && isBlank(source[after])) ++after;
      if (after >= comment.end || source[after] != ',') break;
      at = after + 1;
    }
    statementSeen = statementSeen || statementHere;
  }
  // Lines are read in order, but several names on one line, or several comments with the same
  // target, can arrive out of lint order. Duplicates do no harm to the search.
  std::sort(directives.byLine_.begin(), directives.byLine_.end());
  return directives;
}

std::string silencingComment(LintId lint) {
  std::string comment = "' zolc: disable=";
  comment.append(lintKind(lint).name);
  return comment;
}

}  // namespace zolc::lint
