// The lints of single statements and their names: spellings the compiler
// takes for one name, FOR loops that cannot count, conditions that never change.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/country.h"
#include "expressions/literals.h"
#include "lint/lint_context.h"

namespace zolc::lint {

namespace {

// Letter case aside, as the compiler's upper-case table of the country has it.
std::string upperCased(const Country& country, std::string_view text) {
  std::string upper(text);
  return country.upperCase(upper);
}

bool equalIgnoringCase(const Country& country, std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (country.toUpper(static_cast<unsigned char>(a[i])) != country.toUpper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool namesVariable(NameRole role) {
  return role == NameRole::Declaration || role == NameRole::Read || role == NameRole::Write ||
         role == NameRole::ReadWrite;
}

bool namesLabel(NameRole role) { return role == NameRole::LabelDefinition || role == NameRole::JumpTarget; }

// Each spelling of a variable or label that differs from the first one in
// more than letter case, once, where it first stands.
void nameSpelling(LintContext& context) {
  const ScriptModel& model = context.model;
  // The first name of each variable and each label.
  std::vector<std::uint32_t> firstOfVariable(model.variables.size(), NoModelIndex);
  std::vector<std::uint32_t> firstOfLabel(model.labels.size(), NoModelIndex);
  // The spellings already reported, upper-cased, by (is a label, target); only differing names reach it.
  std::map<std::pair<bool, std::uint32_t>, std::vector<std::string>> reported;
  for (std::uint32_t n = 0; n < model.names.size(); ++n) {
    const ModelName& name = model.names[n];
    const bool label = namesLabel(name.role);
    if (!label && !namesVariable(name.role)) continue;
    std::vector<std::uint32_t>& firsts = label ? firstOfLabel : firstOfVariable;
    if (name.target >= firsts.size()) continue;
    if (!label && model.variables[name.target].predeclared) continue;
    std::uint32_t& first = firsts[name.target];
    if (first == NoModelIndex) {
      first = n;
      continue;
    }
    const std::string_view spelling = context.text(name.span);
    const std::string_view firstSpelling = context.text(model.names[first].span);
    // Most names are spelt as the first one was, letter for letter.
    if (spelling == firstSpelling || equalIgnoringCase(context.country, spelling, firstSpelling)) {
      continue;
    }
    std::vector<std::string>& done = reported[{label, name.target}];
    std::string upper = upperCased(context.country, spelling);
    if (std::find(done.begin(), done.end(), upper) != done.end()) continue;
    done.push_back(std::move(upper));
    context.report(LintId::NameSpelling, name.span,
                   joined({"'", spelling, "' is the ", label ? "label" : "variable", " '", firstSpelling,
                           "': the compiler drops blanks in names and keeps 32 characters"}),
                   {{model.names[first].span, "first written here"}});
  }
}

// The value of a piece that is one literal or one predefined constant.
std::optional<std::int32_t> constantValue(const LintContext& context, const ModelPiece& piece,
                                          std::span<const std::uint32_t> names) {
  std::uint32_t inside = 0;
  std::uint32_t only = NoModelIndex;
  for (const std::uint32_t n : names) {
    const ModelName& name = context.model.names[n];
    if (name.span.begin < piece.span.begin || name.span.end > piece.span.end) continue;
    ++inside;
    only = n;
  }
  if (inside == 1) {
    const ModelName& name = context.model.names[only];
    if (name.role != NameRole::Constant || !(name.span == piece.span) || name.target >= predefinedConstants.size()) {
      return std::nullopt;
    }
    return predefinedConstants[name.target].value;
  }
  if (inside > 1) return std::nullopt;
  Literal literal;
  const std::string upper = upperCased(context.country, context.text(piece.span));
  if (!classifyLiteral(upper, context.country, literal) || literal.type != TypeCode::Integer) return std::nullopt;
  return literal.number;
}

// Whether no name in the piece reads a variable or calls a function.
bool isConstant(const LintContext& context, const ModelPiece& piece, std::span<const std::uint32_t> names) {
  for (const std::uint32_t n : names) {
    const ModelName& name = context.model.names[n];
    if (name.span.begin < piece.span.begin || name.span.end > piece.span.end) continue;
    if (name.role != NameRole::Constant) return false;
  }
  return true;
}

std::optional<ModelPiece> pieceOfKind(const LintContext& context, std::uint32_t statement, PieceKind kind) {
  const auto [first, last] = context.piecesOf(statement);
  for (std::uint32_t p = first; p < last; ++p) {
    if (context.model.pieces[p].kind == kind) return context.model.pieces[p];
  }
  return std::nullopt;
}

void zeroForStep(LintContext& context) {
  for (std::uint32_t s = 0; s < context.model.statements.size(); ++s) {
    if (context.statementClass(s) != StatementClass::For) continue;
    const std::optional<ModelPiece> step = pieceOfKind(context, s, PieceKind::LoopStep);
    if (!step) continue;
    if (constantValue(context, *step, context.namesOf(s)) != 0) continue;
    context.report(LintId::ZeroForStep, step->span, "the FOR loop's STEP is 0: its variable never moves");
  }
}

// One sweep over the statements with the FOR loops open at each: a set of
// a variable that an open loop counts with is reported once, against the
// innermost such loop (a nested FOR that reuses the variable included).
void forVariableSet(LintContext& context) {
  const ScriptModel& model = context.model;
  // For each variable, the open FOR loops that count with it, innermost last (statements of their FOR).
  std::vector<std::vector<std::uint32_t>> openLoops(model.variables.size());
  // The open FOR blocks, innermost last, with their variables.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> open;
  const auto isFor = [&](const ModelStatement& statement) {
    return statement.block < model.blocks.size() && model.blocks[statement.block].kind == BlockKind::For;
  };
  for (std::uint32_t s = 0; s < model.statements.size(); ++s) {
    const ModelStatement& statement = model.statements[s];
    if (statement.blockRole == BlockRole::Closes && isFor(statement) && !open.empty() && open.back().first == statement.block) {
      if (open.back().second != NoModelIndex) openLoops[open.back().second].pop_back();
      open.pop_back();
      // NEXT's variable, when written, is the loop's own.
      continue;
    }
    std::uint32_t loopVariable = NoModelIndex;
    for (const std::uint32_t n : context.namesOf(s)) {
      const ModelName& name = model.names[n];
      if (name.target >= model.variables.size() || (name.role != NameRole::Write && name.role != NameRole::ReadWrite)) {
        continue;
      }
      if (statement.blockRole == BlockRole::Opens && isFor(statement) && name.role == NameRole::Write) {
        loopVariable = name.target;
      }
      if (openLoops[name.target].empty()) continue;
      context.report(LintId::ForVariableSet, name.span,
                     joined({"the variable '", model.variables[name.target].name, "' of the enclosing FOR is set here"}),
                     {{model.statements[openLoops[name.target].back()].span, "the loop starts here"}});
    }
    if (statement.blockRole == BlockRole::Opens && isFor(statement) && model.blocks[statement.block].closing != NoModelIndex) {
      open.emplace_back(statement.block, loopVariable);
      if (loopVariable != NoModelIndex) openLoops[loopVariable].push_back(s);
    }
  }
}

// Whether a loop's body leaves it: a statement that ends the script or the
// routine, or a jump to a label outside the loop.
bool loopHasExit(const LintContext& context, const ModelBlock& block) {
  const ScriptModel& model = context.model;
  for (std::uint32_t s = block.opening + 1; s < block.closing; ++s) {
    const StatementClass kind = context.statementClass(s);
    if (kind == StatementClass::End || kind == StatementClass::EndsRoutine) return true;
    for (const std::uint32_t n : context.namesOf(s)) {
      const ModelName& name = model.names[n];
      if (name.role != NameRole::JumpTarget || name.target >= model.labels.size()) continue;
      const std::uint32_t label = context.labelStatement(name.target);
      if (label <= block.opening || label >= block.closing) return true;
    }
  }
  return false;
}

void constantCondition(LintContext& context) {
  const ScriptModel& model = context.model;
  for (std::uint32_t s = 0; s < model.statements.size(); ++s) {
    const StatementClass kind = context.statementClass(s);
    if (kind != StatementClass::IfOrElseIf && kind != StatementClass::While) continue;
    const std::optional<ModelPiece> condition = pieceOfKind(context, s, PieceKind::Condition);
    if (!condition) continue;
    const std::span<const std::uint32_t> names = context.namesOf(s);
    if (!isConstant(context, *condition, names)) continue;
    const ModelStatement& statement = model.statements[s];
    const bool blockWhile = kind == StatementClass::While && statement.block < model.blocks.size() &&
                            model.blocks[statement.block].kind == BlockKind::While &&
                            model.blocks[statement.block].closing < model.statements.size();
    if (blockWhile) {
      const std::optional<std::int32_t> value = constantValue(context, *condition, names);
      const bool alwaysTrue = value && *value != 0;
      if (alwaysTrue && loopHasExit(context, model.blocks[statement.block])) continue;
      if (alwaysTrue) {
        context.report(LintId::ConstantCondition, condition->span,
                       "the loop's condition is always true and nothing in the loop leaves it");
        continue;
      }
    }
    context.report(LintId::ConstantCondition, condition->span,
                   "the condition names no variable and calls no function: it never changes");
  }
}

}  // namespace

void statementLints(LintContext& context, const LintSet& enabled) {
  if (enabled.contains(LintId::NameSpelling)) nameSpelling(context);
  if (enabled.contains(LintId::ZeroForStep)) zeroForStep(context);
  if (enabled.contains(LintId::ForVariableSet)) forVariableSet(context);
  if (enabled.contains(LintId::ConstantCondition)) constantCondition(context);
}

}  // namespace zolc::lint
