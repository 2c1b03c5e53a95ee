// The lints of variables: declared and never read, read and never set, and
// (under -Wextra) read on some path before any set.
//
// A statement argument that names a variable counts as a read and a set: the
// statement table cannot say which the host does. A variable whose address
// the script takes (VARADDR, VARSEG, VAROFF), or that POKE or DOINTR names,
// is left out: the host may read or set it through its address.
#include <algorithm>
#include <string>
#include <vector>

#include "context/statement_opcodes.h"
#include "lint/lint_context.h"

namespace zolc::lint {

namespace {

bool reachesThroughAddress(std::string_view keyword) {
  return keyword == "VARADDR " || keyword == "VARSEG " || keyword == "VAROFF " || keyword == "POKE " ||
         keyword == "POKEB " || keyword == "POKEW " || keyword == "POKEDW " || keyword == "DOINTR ";
}

struct VariableUse {
  std::uint32_t reads = 0;
  std::uint32_t sets = 0;
  std::uint32_t firstRead = NoModelIndex;  // name
  bool throughAddress = false;
};

std::string quoted(std::string_view name) {
  std::string text = "'";
  text.append(name).append("'");
  return text;
}

// A FOR's variable is read by the loop test it compiles to.
bool readsAsWellAsSets(const LintContext& context, const ModelName& name) {
  return name.role == NameRole::ReadWrite ||
         (name.role == NameRole::Write && context.keyword(name.statement) == "FOR ");
}

std::vector<VariableUse> variableUses(const LintContext& context) {
  const ScriptModel& model = context.model;
  std::vector<VariableUse> uses(model.variables.size());
  for (std::uint32_t n = 0; n < model.names.size(); ++n) {
    const ModelName& name = model.names[n];
    if (name.target >= uses.size()) continue;
    VariableUse& use = uses[name.target];
    switch (name.role) {
      case NameRole::Read:
      case NameRole::Write:
      case NameRole::ReadWrite:
        break;
      default:
        continue;
    }
    if (name.role == NameRole::Read || readsAsWellAsSets(context, name)) {
      if (use.reads++ == 0) use.firstRead = n;
    }
    if (name.role != NameRole::Read) ++use.sets;
    if (name.statement < model.statements.size() && reachesThroughAddress(context.keyword(name.statement))) {
      use.throughAddress = true;
    }
  }
  return uses;
}

SourceSpan declarationSpan(const LintContext& context, const ModelVariable& variable) {
  return variable.declaration < context.model.names.size() ? context.model.names[variable.declaration].span
                                                           : SourceSpan{};
}

// The routines that GOSUB calls, each with the nodes it reaches (its own
// code, the routines it calls and the code after those calls): what it may
// set. Beyond MaxTrackedRoutines routines a GOSUB counts as setting every
// variable, which keeps the cost linear in the code for any script.
class Routines {
 public:
  static constexpr std::size_t MaxTrackedRoutines = 64;

  explicit Routines(const ControlFlow& flow) : indexOf_(flow.size(), Untracked) {
    for (std::uint32_t node = 0; node < flow.size(); ++node) {
      for (const FlowEdge& edge : flow.successors(node)) {
        if (edge.kind != EdgeKind::Call || indexOf_[edge.to] != Untracked) continue;
        if (reaches_.size() == MaxTrackedRoutines) continue;
        indexOf_[edge.to] = static_cast<std::uint32_t>(reaches_.size());
        reaches_.push_back(reachedFrom(flow, edge.to));
      }
    }
  }

  // Bit k: routine k reaches the node.
  std::uint64_t reachingRoutines(std::uint32_t node) const {
    std::uint64_t mask = 0;
    for (std::size_t k = 0; k < reaches_.size(); ++k) {
      if (reaches_[k][node]) mask |= std::uint64_t{1} << k;
    }
    return mask;
  }
  // Whether a call to the node may set a variable whose sets the routines of setters reach.
  bool callMaySet(std::uint32_t target, std::uint64_t setters) const {
    const std::uint32_t index = indexOf_[target];
    if (index == Untracked) return true;
    return (setters >> index & 1) != 0;
  }

 private:
  static constexpr std::uint32_t Untracked = 0xFFFFFFFFu;

  static std::vector<bool> reachedFrom(const ControlFlow& flow, std::uint32_t start) {
    std::vector<bool> reached(flow.size(), false);
    std::vector<std::uint32_t> pending{start};
    reached[start] = true;
    while (!pending.empty()) {
      const std::uint32_t node = pending.back();
      pending.pop_back();
      for (const FlowEdge& edge : flow.successors(node)) {
        if (reached[edge.to]) continue;
        reached[edge.to] = true;
        pending.push_back(edge.to);
      }
    }
    return reached;
  }

  std::vector<std::uint32_t> indexOf_;
  std::vector<std::vector<bool>> reaches_;
};

// For each variable, a search from the start of the code that stops where
// the variable is set and ends at the first read it meets. A GOSUB goes on
// into its routine, and past the call only when the routine cannot set the
// variable. The reads and sets of a statement belong to its first node; an
// assignment reads its expression before it sets its target.
void readBeforeSet(LintContext& context, const std::vector<VariableUse>& uses) {
  const ScriptModel& model = context.model;
  const ControlFlow& flow = context.flow;
  struct Event {
    std::uint32_t node;
    std::uint32_t name;
    bool sets;
  };
  std::vector<std::vector<Event>> events(model.variables.size());
  for (std::uint32_t n = 0; n < model.names.size(); ++n) {
    const ModelName& name = model.names[n];
    if (name.target >= uses.size() || name.statement >= model.statements.size()) continue;
    const VariableUse& use = uses[name.target];
    if (model.variables[name.target].predeclared || use.throughAddress || use.reads == 0 || use.sets == 0) continue;
    if (name.role != NameRole::Read && name.role != NameRole::Write && name.role != NameRole::ReadWrite) continue;
    const ModelStatement& statement = model.statements[name.statement];
    const auto node = flow.nodeAt(statement.codeBegin);
    if (!node || statement.codeEnd <= statement.codeBegin) continue;
    events[name.target].push_back({*node, n, name.role != NameRole::Read});
  }
  const Routines routines(flow);
  // Marks of the current variable, stamped with its index + 1 so that no array is cleared between variables.
  std::vector<std::uint32_t> setStamp(flow.size(), 0);
  std::vector<std::uint32_t> readStamp(flow.size(), 0);
  std::vector<std::uint32_t> readName(flow.size(), 0);
  std::vector<std::uint32_t> visitStamp(flow.size(), 0);
  std::vector<std::uint32_t> pending;
  for (std::uint32_t v = 0; v < events.size(); ++v) {
    if (events[v].empty()) continue;
    const std::uint32_t stamp = v + 1;
    std::uint64_t setters = 0;  // the routines that may set the variable
    for (const Event& event : events[v]) {
      if (event.sets) {
        setStamp[event.node] = stamp;
        setters |= routines.reachingRoutines(event.node);
      } else if (readStamp[event.node] != stamp) {
        // The first read of the statement (names come in source order).
        readStamp[event.node] = stamp;
        readName[event.node] = event.name;
      }
    }
    // A statement that sets the variable and also reads it reads first only
    // in an assignment (X = X + 1); a FOR sets its variable before its test reads it.
    for (const Event& event : events[v]) {
      if (readStamp[event.node] == stamp && setStamp[event.node] == stamp &&
          context.keyword(model.names[event.name].statement) == "FOR ") {
        readStamp[event.node] = 0;
      }
    }
    pending.assign(1, 0);
    visitStamp[0] = stamp;
    std::uint32_t found = NoModelIndex;
    while (!pending.empty()) {
      const std::uint32_t node = pending.back();
      pending.pop_back();
      if (readStamp[node] == stamp) {
        found = readName[node];
        break;
      }
      if (setStamp[node] == stamp) continue;
      bool callSets = false;
      for (const FlowEdge& edge : flow.successors(node)) {
        if (edge.kind == EdgeKind::Call && routines.callMaySet(edge.to, setters)) callSets = true;
      }
      for (const FlowEdge& edge : flow.successors(node)) {
        if ((edge.kind == EdgeKind::AfterCall && callSets) || visitStamp[edge.to] == stamp) continue;
        visitStamp[edge.to] = stamp;
        pending.push_back(edge.to);
      }
    }
    if (found == NoModelIndex) continue;
    const ModelVariable& variable = model.variables[v];
    context.report(LintId::ReadBeforeSet, model.names[found].span,
                   "variable " + quoted(variable.name) + " may be read here before it is set",
                   {{declarationSpan(context, variable), "declared here"}});
  }
}

}  // namespace

void variableLints(LintContext& context, const LintSet& enabled) {
  const ScriptModel& model = context.model;
  const std::vector<VariableUse> uses = variableUses(context);
  for (std::uint32_t v = 0; v < model.variables.size(); ++v) {
    const ModelVariable& variable = model.variables[v];
    const VariableUse& use = uses[v];
    if (variable.predeclared || use.throughAddress) continue;
    const SourceSpan declared = declarationSpan(context, variable);
    if (use.reads == 0 && enabled.contains(LintId::UnreadVariable)) {
      context.report(LintId::UnreadVariable, declared,
                     "variable " + quoted(variable.name) +
                         (use.sets == 0 ? " is declared but never used" : " is set but never read"));
    } else if (use.reads > 0 && use.sets == 0 && enabled.contains(LintId::UnsetVariable)) {
      context.report(LintId::UnsetVariable, declared,
                     "variable " + quoted(variable.name) + " is read but never set; it always holds its default",
                     {{model.names[use.firstRead].span, "read here"}});
    }
  }
  if (enabled.contains(LintId::ReadBeforeSet) && context.flow.size() > 0) readBeforeSet(context, uses);
}

}  // namespace zolc::lint
