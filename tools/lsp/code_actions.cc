#include "tools/lsp/code_actions.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "base/diagnostics.h"
#include "statements/statement_table.h"
#include "tools/common/diagnostic_code.h"
#include "tools/common/statement_forms.h"
#include "tools/lsp/protocol.h"

namespace zolc::lsp {

namespace {

using nlohmann::json;

constexpr std::size_t MaxKeywordDistance = 2;
constexpr std::size_t MaxKeywordSuggestions = 3;
// Shorter words are near too many keywords (A is two edits from IF).
constexpr std::size_t MinMisspeltLength = 3;

struct Fix {
  const Document& document;
  const DocumentCompile& compiled;
  const std::string& uri;

  const ScriptModel& model() const { return compiled.model; }

  // The document's line end: that of its first ended line, else CR LF as the board's scripts have.
  std::string lineEnd() const {
    const std::string_view bytes = document.compiledBytes();
    for (const ModelLine& line : model().lines) {
      if (line.lineEnd > 0) return std::string(bytes.substr(line.text.end, line.lineEnd));
    }
    return "\r\n";
  }

  // Source bytes as the client's text (a code page's bytes in UTF-8).
  std::string clientText(std::string_view bytes) const { return utf8Text(bytes, document.codePage()); }

  // The blanks a line begins with.
  std::string indentOf(std::uint32_t line) const {
    const ModelLine& text = model().lines[line];
    const auto [first, last] = model().statementsOfLine(line);
    const std::uint32_t start = first < last ? model().statements[first].span.begin : text.text.begin;
    return clientText(spanText(document, {text.text.begin, std::max(start, text.text.begin)}));
  }

  Position lineStart(std::uint32_t line) const { return Position{line, 0}; }

  // Where text added at the end of the script goes, and the line end it
  // needs before it: after the last line the compiler reads (a Ctrl-Z ends
  // the script before the end of the text).
  std::pair<Position, std::string> scriptEnd() const {
    if (model().lines.empty()) return {Position{}, std::string()};
    const ModelLine& last = model().lines.back();
    if (last.lineEnd > 0) return {Position{model().lines.size(), 0}, std::string()};
    return {document.rangeOf(SourceSpan{last.text.end, last.text.end}).start, lineEnd()};
  }

  json diagnosticJson(std::size_t index) const {
    const Diagnostic& diagnostic = compiled.result.diagnostics[index];
    return {{"range", toJson(document.rangeOf(model().diagnostics[index].span))},
            {"code", tools::codeName(diagnostic.code)},
            {"source", "zolc"},
            {"message", renderedMessage(diagnostic.code, clientText(diagnostic.substitution))}};
  }

  json action(std::string title, std::size_t diagnostic, Position at, std::string newText,
              std::optional<Position> to = std::nullopt) const {
    const Range range{at, to.value_or(at)};
    json edits = json::array({{{"range", toJson(range)}, {"newText", std::move(newText)}}});
    return {{"title", std::move(title)},
            {"kind", "quickfix"},
            {"diagnostics", json::array({diagnosticJson(diagnostic)})},
            {"edit", {{"changes", {{uri, std::move(edits)}}}}}};
  }

  // The undeclared name of message 16 as written (blanks left out), found
  // among the statement's names by the name the message gives.
  std::string undeclaredName(std::size_t index, std::uint32_t statement) const {
    const std::string& reported = compiled.result.diagnostics[index].substitution;
    const SourceSpan span = model().statements[statement].span;
    // Names come in source order: those of the statement follow the first that begins in it.
    const auto first = std::partition_point(model().names.begin(), model().names.end(),
                                            [&](const ModelName& name) { return name.span.begin < span.begin; });
    for (auto at = first; at != model().names.end() && at->span.end <= span.end; ++at) {
      const ModelName& name = *at;
      if (name.target != NoModelIndex) continue;
      if (name.role != NameRole::Read && name.role != NameRole::Write && name.role != NameRole::ReadWrite) continue;
      std::string written;
      for (const char c : spanText(document, name.span)) {
        if (c != ' ' && c != '\t') written += c;
      }
      std::string upper = written;
      if (document.country().upperCase(upper) == reported) return clientText(written);
    }
    return clientText(reported);
  }

  void declareVariable(json& actions, std::size_t index, std::uint32_t statement) const {
    const std::string name = undeclaredName(index, statement);
    if (name.empty()) return;
    // The declarations before the statement that names the variable: the new one goes with them.
    std::uint32_t lastDeclaration = NoModelIndex;
    for (std::uint32_t i = 0; i < statement && i < model().statements.size(); ++i) {
      const ModelStatement& candidate = model().statements[i];
      if (candidate.form == StatementForm::Keyword && candidate.row >= 0 &&
          statementTable[static_cast<std::size_t>(candidate.row)].routine == StatementRoutine::Declaration) {
        lastDeclaration = i;
      }
    }
    const std::uint32_t anchorLine = lastDeclaration != NoModelIndex ? model().statements[lastDeclaration].line
                                     : model().statements.empty()    ? 0
                                                                     : model().statements.front().line;
    for (const StatementEntry& entry : statementTable) {
      if (entry.routine != StatementRoutine::Declaration) continue;
      const std::string keyword = tools::keywordOf(entry);
      std::string title = "Declare ";
      title.append(name).append(" as ").append(keyword);
      if (lastDeclaration == NoModelIndex) {
        actions.push_back(action(std::move(title), index, lineStart(anchorLine),
                                 indentOf(anchorLine) + keyword + " " + name + lineEnd()));
      } else {
        actions.push_back(action(std::move(title), index, lineStart(anchorLine + 1),
                                 indentOf(anchorLine) + keyword + " " + name + lineEnd()));
      }
    }
  }

  void addLabel(json& actions, std::size_t index) const {
    const std::string name = clientText(spanText(document, model().diagnostics[index].span));
    if (name.empty()) return;
    const auto [at, before] = scriptEnd();
    actions.push_back(action("Add the label :" + name + " at the end of the script", index, at,
                             before + ":" + name + lineEnd()));
  }

  void closeBlock(json& actions, std::size_t index) const {
    // The innermost open block that the diagnostic's line opens.
    const auto [first, last] = model().statementsOfLine(model().diagnostics[index].line);
    std::uint32_t block = NoModelIndex;
    for (std::uint32_t i = first; i < last; ++i) {
      const ModelStatement& statement = model().statements[i];
      if (statement.blockRole == BlockRole::Opens && statement.block < model().blocks.size() &&
          model().blocks[statement.block].closing == NoModelIndex) {
        block = statement.block;
      }
    }
    if (block == NoModelIndex) return;
    // Every block opened after it and never closed lies inside it: those close first.
    const std::uint32_t opening = model().blocks[block].opening;
    std::vector<const ModelBlock*> open;
    for (const ModelBlock& candidate : model().blocks) {
      if (candidate.closing == NoModelIndex && candidate.opening >= opening &&
          (candidate.kind == BlockKind::If || candidate.kind == BlockKind::While || candidate.kind == BlockKind::For)) {
        open.push_back(&candidate);
      }
    }
    std::sort(open.begin(), open.end(), [](const ModelBlock* a, const ModelBlock* b) { return a->opening > b->opening; });
    auto [at, text] = scriptEnd();
    for (const ModelBlock* inner : open) {
      const char* closing = inner->kind == BlockKind::If ? "ENDIF" : inner->kind == BlockKind::While ? "ENDWHILE" : "NEXT";
      text += indentOf(model().statements[inner->opening].line) + closing + lineEnd();
    }
    const BlockKind kind = model().blocks[block].kind;
    std::string title = "Close the ";
    title.append(kind == BlockKind::If ? "IF" : kind == BlockKind::While ? "WHILE" : "FOR")
        .append(" block at the end of the script");
    actions.push_back(action(std::move(title), index, at, std::move(text)));
  }

  // A statement read as an assignment to no variable whose first word (of
  // three letters or more) is near a keyword: `PRNT X`, `ENDFI`.
  void replaceKeyword(json& actions, std::size_t index, std::uint32_t statement) const {
    const ModelStatement& entry = model().statements[statement];
    if (entry.form != StatementForm::ImplicitAssignment) return;
    const std::uint32_t first = model().nameAt(entry.span.begin);
    if (first == NoModelIndex || model().names[first].target != NoModelIndex) return;
    const std::string_view text = spanText(document, entry.span);
    std::size_t length = 0;
    while (length < text.size() && (std::isalnum(static_cast<unsigned char>(text[length])) || text[length] == '_')) {
      ++length;
    }
    if (length < MinMisspeltLength) return;
    const Range word = document.rangeOf({entry.span.begin, entry.span.begin + static_cast<std::uint32_t>(length)});
    for (const std::string& keyword : nearestKeywords(text.substr(0, length))) {
      actions.push_back(action("Change to " + keyword, index, word.start, keyword, word.end));
    }
  }
};

}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
  // Optimal string alignment: three rows of the table.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  const auto same = [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  };
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    before.swap(previous);
    previous.swap(current);
  }
  return previous[b.size()];
}

std::vector<std::string> nearestKeywords(std::string_view word) {
  struct Near {
    std::size_t distance;
    bool twoWords;
    std::string keyword;
    std::string joined;
  };
  std::vector<Near> near;
  for (const StatementEntry& entry : statementTable) {
    std::string keyword = tools::keywordOf(entry);
    // Two-word keywords are matched as one word: GOSUB and GO SUB for GOSBU.
    std::string joined = keyword;
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    if (joined.size() > word.size() + MaxKeywordDistance || word.size() > joined.size() + MaxKeywordDistance) continue;
    const std::size_t distance = editDistance(word, joined);
    if (distance == 0 || distance > MaxKeywordDistance) continue;
    const bool twoWords = keyword.find(' ') != std::string::npos;
    near.push_back({distance, twoWords, std::move(keyword), std::move(joined)});
  }
  // Nearest first; of two spellings of one keyword, the one-word one alone.
  std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.twoWords < b.twoWords;
  });
  std::vector<std::string> keywords;
  std::vector<std::string> taken;
  for (const Near& candidate : near) {
    if (keywords.size() == MaxKeywordSuggestions) break;
    if (std::find(taken.begin(), taken.end(), candidate.joined) != taken.end()) continue;
    taken.push_back(candidate.joined);
    keywords.push_back(candidate.keyword);
  }
  return keywords;
}

json codeActions(const Document& document, const DocumentCompile& compiled, const std::string& uri,
                 std::uint32_t begin, std::uint32_t end) {
  json actions = json::array();
  const ScriptModel& model = compiled.model;
  if (!model.complete) return actions;
  const Fix fix{document, compiled, uri};
  const std::size_t count = std::min(model.diagnostics.size(), compiled.result.diagnostics.size());
  // A client asks at the cursor or for a selection: the diagnostics of the lines it touches count.
  const std::uint32_t firstLine = model.lineAt(begin);
  const std::uint32_t lastLine = model.lineAt(end);
  for (std::size_t index = 0; index < count; ++index) {
    const SourceSpan span = model.diagnostics[index].span;
    if (model.lineAt(span.begin) > lastLine || model.lineAt(span.end) < firstLine) continue;
    const Diagnostic& diagnostic = compiled.result.diagnostics[index];
    const std::uint32_t statement = model.statementAt(span.begin);
    if (diagnostic.code == VariableNotFound && statement != NoModelIndex) fix.declareVariable(actions, index, statement);
    if (diagnostic.code == LabelNotFound) fix.addLabel(actions, index);
    if (diagnostic.code == NoBlockEnd) fix.closeBlock(actions, index);
    if (statement != NoModelIndex) fix.replaceKeyword(actions, index, statement);
  }
  return actions;
}

}  // namespace zolc::lsp
