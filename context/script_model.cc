#include "context/script_model.h"

#include <algorithm>

namespace zolc {

std::uint32_t ScriptModel::lineAt(std::uint32_t offset) const {
  if (lines.empty()) return NoModelIndex;
  // The first line that ends (its line end included) after the offset.
  const auto found = std::partition_point(lines.begin(), lines.end(), [offset](const ModelLine& line) {
    return line.text.end + line.lineEnd <= offset;
  });
  if (found == lines.end()) return static_cast<std::uint32_t>(lines.size() - 1);
  return static_cast<std::uint32_t>(found - lines.begin());
}

std::pair<std::uint32_t, std::uint32_t> ScriptModel::statementsOfLine(std::uint32_t line) const {
  if (line >= lines.size()) return {0, 0};
  const std::uint32_t first = lines[line].firstStatement;
  const std::uint32_t last = line + 1 < lines.size() ? lines[line + 1].firstStatement
                                                     : static_cast<std::uint32_t>(statements.size());
  return {first, last};
}

std::uint32_t ScriptModel::statementAt(std::uint32_t offset) const {
  const auto [first, last] = statementsOfLine(lineAt(offset));
  std::uint32_t innermost = NoModelIndex;
  for (std::uint32_t index = first; index < last; ++index) {
    const SourceSpan span = statements[index].span;
    if (!span.contains(offset)) continue;
    // A carried statement lies inside its carrier and comes after it.
    innermost = index;
  }
  return innermost;
}

std::uint32_t ScriptModel::nameAt(std::uint32_t offset) const {
  // Names are in source order and do not overlap.
  const auto found = std::partition_point(names.begin(), names.end(),
                                          [offset](const ModelName& name) { return name.span.end < offset; });
  if (found == names.end() || found->span.begin > offset) return NoModelIndex;
  return static_cast<std::uint32_t>(found - names.begin());
}

std::uint32_t ScriptModel::statementAtCode(std::uint32_t codeOffset) const {
  // Statements come in code order, a carried one after its carrier and inside its code.
  const auto found = std::partition_point(statements.begin(), statements.end(), [codeOffset](const ModelStatement& statement) {
    return statement.codeBegin <= codeOffset;
  });
  for (auto candidate = found; candidate != statements.begin();) {
    --candidate;
    if (candidate->codeBegin <= codeOffset && codeOffset < candidate->codeEnd) {
      return static_cast<std::uint32_t>(candidate - statements.begin());
    }
    if (candidate->carrier == NoModelIndex && candidate->codeEnd <= codeOffset) break;
  }
  return NoModelIndex;
}

}  // namespace zolc
