// The lints of control flow: routines entered without GOSUB, RETURN without
// GOSUB, code nothing reaches, jumps into blocks, labels nothing jumps to.
// Each walks the graph of the compiled code once.
#include <string>
#include <vector>

#include "lint/lint_context.h"

namespace zolc::lint {

namespace {

constexpr std::int16_t ReturnOpcode = 42;

// The label's name as the compiler keeps it, for messages.
std::string_view labelName(const LintContext& context, std::uint32_t label) { return context.model.labels[label].name; }

SourceSpan definitionSpan(const LintContext& context, std::uint32_t label) {
  const std::uint32_t definition = context.model.labels[label].definition;
  return definition < context.model.names.size() ? context.model.names[definition].span : SourceSpan{};
}

SourceSpan statementSpanAtCode(const LintContext& context, std::uint32_t position) {
  const std::uint32_t statement = context.model.statementAtCode(position);
  return statement == NoModelIndex ? SourceSpan{} : context.model.statements[statement].span;
}

// A label that a GOSUB calls, reached otherwise than by a jump the script
// writes to it: from the statement before it, or by the jump a block made
// (an IF's false branch that ends just there).
void fallIntoSubroutine(LintContext& context) {
  const ControlFlow& flow = context.flow;
  const ScriptModel& model = context.model;
  std::vector<bool> writtenJumpWord(context.image.code.size(), false);
  std::vector<bool> called(flow.size(), false);           // by node
  std::vector<bool> labelCalled(model.labels.size(), false);  // a label beside a called one may be GOTO's only
  for (const ModelJump& jump : model.jumps) {
    if (jump.targetWord / 2 < writtenJumpWord.size()) writtenJumpWord[jump.targetWord / 2] = true;
    if (jump.label >= model.labels.size() || !context.jumpIsCall(jump)) continue;
    labelCalled[jump.label] = true;
    if (const auto node = flow.nodeAt(model.labels[jump.label].codePosition)) called[*node] = true;
  }
  // The node control falls into each called node from: 1 + its index, or 0.
  std::vector<std::uint32_t> fallenFrom(flow.size(), 0);
  for (std::uint32_t node = 0; node < flow.size(); ++node) {
    if (!context.reached()[node]) continue;
    for (const FlowEdge& edge : flow.successors(node)) {
      if (!called[edge.to] || fallenFrom[edge.to] != 0) continue;
      const bool byWrittenJump = (edge.kind == EdgeKind::Jump || edge.kind == EdgeKind::Conditional ||
                                  edge.kind == EdgeKind::Call) &&
                                 edge.targetWord / 2 < writtenJumpWord.size() && writtenJumpWord[edge.targetWord / 2];
      if (!byWrittenJump) fallenFrom[edge.to] = node + 1;
    }
  }
  for (std::uint32_t label = 0; label < model.labels.size(); ++label) {
    const auto node = flow.nodeAt(model.labels[label].codePosition);
    if (!labelCalled[label] || !node) continue;
    const bool atStart = *node == 0;
    if (!atStart && fallenFrom[*node] == 0) continue;
    std::vector<RelatedPlace> related;
    if (!atStart) {
      related.push_back({statementSpanAtCode(context, flow.position(fallenFrom[*node] - 1)), "control comes from here"});
    }
    context.report(LintId::FallIntoSubroutine, definitionSpan(context, label),
                   joined({"control falls into the routine '", labelName(context, label), "'",
                           atStart ? " at the start of the script" : "", ", which GOSUB calls"}),
                   std::move(related));
  }
}

void returnWithoutGosub(LintContext& context) {
  const std::vector<bool> reached =
      context.flow.reachedFromStart([](const FlowEdge& edge) { return edge.kind != EdgeKind::Call; });
  for (std::uint32_t node = 0; node < context.flow.size(); ++node) {
    if (!reached[node] || context.flow.opcode(node) != ReturnOpcode) continue;
    context.report(LintId::ReturnWithoutGosub, statementSpanAtCode(context, context.flow.position(node)),
                   "RETURN can be reached without a GOSUB");
  }
}

// One finding for each run of statements nothing reaches, at its first
// statement. Block ends and ELSE carry jumps of their own that an earlier
// GOTO or RETURN leaves unreached; they neither start nor end a run.
void unreachableCode(LintContext& context) {
  const ScriptModel& model = context.model;
  bool inRun = false;
  for (std::uint32_t s = 0; s < model.statements.size(); ++s) {
    const ModelStatement& statement = model.statements[s];
    if (statement.carrier != NoModelIndex || statement.codeEnd <= statement.codeBegin) continue;
    if (context.statementReached(s)) {
      inRun = false;
      continue;
    }
    if (inRun || statement.blockRole == BlockRole::Continues || statement.blockRole == BlockRole::Closes) continue;
    // A closing END after a statement that already ends the script is a habit, not a mistake.
    if (context.statementClass(s) == StatementClass::End) continue;
    inRun = true;
    context.report(LintId::UnreachableCode, statement.span, "this statement is never reached");
  }
}

// The branches of the blocks, as regions: each statement gets the innermost
// region it stands in (0 is the script outside every block); a block's
// opening, middle and closing statements stand outside its branches.
struct Regions {
  std::vector<std::uint32_t> ofStatement;
  std::vector<std::uint32_t> parent;  // region -> the region it lies in
  std::vector<std::uint32_t> block;   // region -> its block (NoModelIndex for 0)
};

Regions blockRegions(const ScriptModel& model) {
  Regions regions;
  regions.parent.push_back(0);
  regions.block.push_back(NoModelIndex);
  std::vector<std::uint32_t> open{0};
  regions.ofStatement.reserve(model.statements.size());
  const auto newRegion = [&](std::uint32_t block) {
    regions.parent.push_back(open.back());
    regions.block.push_back(block);
    open.push_back(static_cast<std::uint32_t>(regions.parent.size() - 1));
  };
  for (const ModelStatement& statement : model.statements) {
    const bool multiLine = statement.block < model.blocks.size() &&
                           model.blocks[statement.block].kind != BlockKind::SingleLineIf &&
                           model.blocks[statement.block].kind != BlockKind::SingleLineWhile;
    const BlockRole role = multiLine ? statement.blockRole : BlockRole::None;
    if ((role == BlockRole::Continues || role == BlockRole::Closes) && open.size() > 1) open.pop_back();
    regions.ofStatement.push_back(open.back());
    if (role == BlockRole::Opens || role == BlockRole::Continues) newRegion(statement.block);
  }
  return regions;
}

std::string_view blockDescription(BlockKind kind) {
  switch (kind) {
    case BlockKind::While:
      return "a WHILE loop";
    case BlockKind::For:
      return "a FOR loop";
    default:
      return "a branch of an IF";
  }
}

void jumpIntoBlock(LintContext& context) {
  const ScriptModel& model = context.model;
  if (model.blocks.empty()) return;
  const Regions regions = blockRegions(model);
  for (const ModelJump& jump : model.jumps) {
    if (jump.label >= model.labels.size() || jump.name >= model.names.size()) continue;
    const std::uint32_t labelStatement = context.labelStatement(jump.label);
    const std::uint32_t jumpStatement = model.names[jump.name].statement;
    if (labelStatement >= regions.ofStatement.size() || jumpStatement >= regions.ofStatement.size()) continue;
    // The label's region must hold the jump, or the jump enters it from outside.
    const std::uint32_t target = regions.ofStatement[labelStatement];
    if (target == 0) continue;
    std::uint32_t region = regions.ofStatement[jumpStatement];
    while (region != 0 && region != target) region = regions.parent[region];
    if (region == target) continue;
    // The outermost region the jump enters names the block.
    std::uint32_t entered = target;
    for (std::uint32_t r = target; r != 0; r = regions.parent[r]) {
      std::uint32_t up = regions.ofStatement[jumpStatement];
      while (up != 0 && up != r) up = regions.parent[up];
      if (up != r) entered = r;
    }
    const ModelBlock& block = model.blocks[regions.block[entered]];
    std::vector<RelatedPlace> related{{definitionSpan(context, jump.label), "the label is inside the block"}};
    if (block.opening < model.statements.size()) {
      related.push_back({model.statements[block.opening].span, "the block starts here"});
    }
    context.report(LintId::JumpIntoBlock, model.names[jump.name].span,
                   joined({"jump to '", labelName(context, jump.label), "' enters ", blockDescription(block.kind),
                           " from outside it"}),
                   std::move(related));
  }
}

void unusedLabel(LintContext& context) {
  const ScriptModel& model = context.model;
  enum class Use : std::uint8_t { None, FromUnreached, FromReached };
  std::vector<Use> uses(model.labels.size(), Use::None);
  for (const ModelJump& jump : model.jumps) {
    if (jump.label >= uses.size()) continue;
    const auto node = context.flow.nodeHolding(jump.targetWord);
    const bool reached = node && context.reached()[*node];
    if (reached) {
      uses[jump.label] = Use::FromReached;
    } else if (uses[jump.label] == Use::None) {
      uses[jump.label] = Use::FromUnreached;
    }
  }
  for (std::uint32_t label = 0; label < model.labels.size(); ++label) {
    if (uses[label] == Use::FromReached) continue;
    context.report(LintId::UnusedLabel, definitionSpan(context, label),
                   joined({"label '", labelName(context, label),
                           uses[label] == Use::None ? "' is never jumped to"
                                                    : "' is jumped to only from code that is never reached"}));
  }
}

}  // namespace

void controlFlowLints(LintContext& context, const LintSet& enabled) {
  if (context.flow.size() == 0) return;
  if (enabled.contains(LintId::FallIntoSubroutine)) fallIntoSubroutine(context);
  if (enabled.contains(LintId::ReturnWithoutGosub)) returnWithoutGosub(context);
  if (enabled.contains(LintId::UnreachableCode)) unreachableCode(context);
  if (enabled.contains(LintId::JumpIntoBlock)) jumpIntoBlock(context);
  if (enabled.contains(LintId::UnusedLabel)) unusedLabel(context);
}

}  // namespace zolc::lint
