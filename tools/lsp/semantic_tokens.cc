#include "tools/lsp/semantic_tokens.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace zolc::lsp {

namespace {

using nlohmann::json;

// Indexes into the legend's lists. "label" is not one of the protocol's
// predefined types: editors fall back to their grammar's colour for it unless
// a theme or the VS Code extension names it.
enum TokenType : int { VariableToken, LabelToken, ConstantToken, FunctionToken };
constexpr std::array<std::string_view, 4> TokenTypes = {"variable", "label", "enumMember", "function"};

enum TokenModifier : int { Declaration = 1, Readonly = 2, DefaultLibrary = 4, Undeclared = 8 };
constexpr std::array<std::string_view, 4> TokenModifiers = {"declaration", "readonly", "defaultLibrary",
                                                            "undeclared"};

struct Token {
  int type;
  int modifiers;
};

Token tokenOf(const ScriptModel& model, const ModelName& name) {
  switch (name.role) {
    case NameRole::LabelDefinition:
      return {LabelToken, Declaration};
    case NameRole::JumpTarget:
      return {LabelToken, name.target == NoModelIndex ? Undeclared : 0};
    case NameRole::Function:
      return {FunctionToken, DefaultLibrary};
    case NameRole::Constant:
      return {ConstantToken, Readonly | DefaultLibrary};
    case NameRole::Declaration:
      return {VariableToken, Declaration};
    default:
      break;
  }
  if (name.target >= model.variables.size()) return {VariableToken, Undeclared};
  return {VariableToken, model.variables[name.target].predeclared ? DefaultLibrary : 0};
}

}  // namespace

json semanticTokensLegend() {
  return {{"tokenTypes", TokenTypes}, {"tokenModifiers", TokenModifiers}};
}

json semanticTokens(const Document& document, const DocumentCompile& compiled, std::uint32_t begin,
                    std::uint32_t end) {
  const ScriptModel& model = compiled.model;
  std::vector<std::uint32_t> data;
  // Names come in source order: those of the range follow the first that begins in it.
  const auto first = std::partition_point(model.names.begin(), model.names.end(),
                                          [&](const ModelName& name) { return name.span.begin < begin; });
  Position previous;
  for (auto at = first; at != model.names.end() && at->span.begin < end; ++at) {
    const ModelName& name = *at;
    if (name.span.empty()) continue;
    const Range range = document.rangeOf(name.span);
    // A token lies on one line.
    if (range.end.line != range.start.line || range.end.character <= range.start.character) continue;
    // Tokens go in document order, each after the one before.
    if (range.start.line < previous.line ||
        (range.start.line == previous.line && range.start.character < previous.character && !data.empty())) {
      continue;
    }
    const Token token = tokenOf(model, name);
    const std::size_t deltaLine = range.start.line - previous.line;
    const std::size_t deltaStart = deltaLine == 0 ? range.start.character - previous.character : range.start.character;
    data.insert(data.end(), {static_cast<std::uint32_t>(deltaLine), static_cast<std::uint32_t>(deltaStart),
                             static_cast<std::uint32_t>(range.end.character - range.start.character),
                             static_cast<std::uint32_t>(token.type), static_cast<std::uint32_t>(token.modifiers)});
    previous = range.start;
  }
  return {{"data", std::move(data)}};
}

}  // namespace zolc::lsp
