/*
 * Turns a compiled script into the editor's folding ranges, in two passes over the model. The
 * first gathers the lines where the parts of each block begin and folds from one part to the line
 * before the next; the second folds runs of comment lines. Both add through addRange, and a final
 * sort merges them by start line.
 */
#include "tools/lsp/folding_ranges.h"

#include <algorithm>
#include <vector>

namespace zolc::lsp {

namespace {

using nlohmann::json;

void addRange(json& ranges, std::uint32_t startLine, std::uint32_t endLine, const char* kind = nullptr) {
  // Drops a range of a single line, which has nothing to hide; a lone comment line ends here too.
  if (endLine <= startLine) return;
  json range = {{"startLine", startLine}, {"endLine", endLine}};
  if (kind != nullptr) range["kind"] = kind;
  ranges.push_back(std::move(range));
}

}  // namespace

json foldingRanges(const DocumentCompile& compiled) {
  const ScriptModel& model = compiled.model;
  json ranges = json::array();
  // The lines where each block's parts begin, in order: its opening, middle and closing statements.
  std::vector<std::vector<std::uint32_t>> parts(model.blocks.size());
  for (const ModelStatement& statement : model.statements) {
    if (statement.block < parts.size() && statement.blockRole != BlockRole::None) {
      parts[statement.block].push_back(statement.line);
    }
  }
  for (std::size_t block = 0; block < model.blocks.size(); ++block) {
    const ModelBlock& entry = model.blocks[block];
    if (entry.kind == BlockKind::SingleLineIf || entry.kind == BlockKind::SingleLineWhile) continue;
    std::vector<std::uint32_t>& lines = parts[block];
    // A block never closed runs to the end of the script.
    if (entry.closing == NoModelIndex && !model.lines.empty()) {
      lines.push_back(static_cast<std::uint32_t>(model.lines.size()));
    }
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) addRange(ranges, lines[i], lines[i + 1] - 1);
  }
  for (std::uint32_t line = 0; line < model.lines.size();) {
    // A comment behind a statement does not count: the line must hold no statement.
    const auto isCommentLine = [&](std::uint32_t at) {
      const auto [first, last] = model.statementsOfLine(at);
      return !model.lines[at].comment.empty() && first == last;
    };
    if (!isCommentLine(line)) {
      ++line;
      continue;
    }
    std::uint32_t end = line;
    while (end + 1 < model.lines.size() && isCommentLine(end + 1)) ++end;
    addRange(ranges, line, end, "comment");
    line = end + 1;
  }
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const json& a, const json& b) { return a["startLine"] < b["startLine"]; });
  return ranges;
}

}  // namespace zolc::lsp
