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

#include "lint/dominators.h"
#include "lint/lint_context.h"

namespace zolc::lint {

namespace {

struct VariableUse {
  std::uint32_t reads = 0;
  std::uint32_t sets = 0;
  std::uint32_t firstRead = NoModelIndex;  // name
  bool throughAddress = false;
};

// A FOR's variable is read by the loop test it compiles to.
bool readsAsWellAsSets(const LintContext& context, const ModelName& name) {
  return name.role == NameRole::ReadWrite ||
         (name.role == NameRole::Write && context.statementClass(name.statement) == StatementClass::For);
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
    if (context.statementClass(name.statement) == StatementClass::ThroughAddress) {
      use.throughAddress = true;
    }
  }
  return uses;
}

SourceSpan declarationSpan(const LintContext& context, const ModelVariable& variable) {
  return variable.declaration < context.model.names.size() ? context.model.names[variable.declaration].span
                                                           : SourceSpan{};
}

// The code of the routines: every node reached from a node that GOSUB calls.
std::vector<bool> routineCode(const ControlFlow& flow) {
  std::vector<bool> inRoutine(flow.size(), false);
  std::vector<std::uint32_t> pending;
  for (std::uint32_t node = 0; node < flow.size(); ++node) {
    for (const FlowEdge& edge : flow.successors(node)) {
      if (edge.kind == EdgeKind::Call && !inRoutine[edge.to]) {
        inRoutine[edge.to] = true;
        pending.push_back(edge.to);
      }
    }
  }
  while (!pending.empty()) {
    const std::uint32_t node = pending.back();
    pending.pop_back();
    for (const FlowEdge& edge : flow.successors(node)) {
      if (inRoutine[edge.to]) continue;
      inRoutine[edge.to] = true;
      pending.push_back(edge.to);
    }
  }
  return inRoutine;
}

// The edges into each node, with their kinds.
struct Predecessors {
  explicit Predecessors(const ControlFlow& flow) : first(flow.size() + 1, 0) {
    for (std::uint32_t node = 0; node < flow.size(); ++node) {
      for (const FlowEdge& edge : flow.successors(node)) ++first[edge.to + 1];
    }
    for (std::size_t node = 0; node < flow.size(); ++node) first[node + 1] += first[node];
    edges.resize(first[flow.size()]);
    std::vector<std::uint32_t> placed = first;  // the next free place of each node
    for (std::uint32_t node = 0; node < flow.size(); ++node) {
      for (const FlowEdge& edge : flow.successors(node)) edges[placed[edge.to]++] = {node, edge.kind, 0};
    }
  }
  std::vector<std::uint32_t> first;
  std::vector<FlowEdge> edges;  // `to` holds the predecessor
};

// A read of a variable is reported when some path from the start of the
// code reaches it without setting the variable; each variable once, at the
// first such read in code order. A read that a set of the variable
// dominates is never on such a path; for the others a search runs backwards
// from the read, stopping at sets, until it reaches a node that dominates
// every set (the start at the latest), which the start reaches without one. A GOSUB
// counts as a set of every variable that the code of the routines sets
// somewhere. The searches of one variable share their marks, and a variable
// whose reads are all dominated costs no search at all.
//
// The reads and sets of a statement belong to its first node; an assignment
// reads its expression before it sets its target, a FOR sets its variable
// before its test reads it.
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
  if (std::all_of(events.begin(), events.end(), [](const auto& list) { return list.empty(); })) return;
  const Dominators dominators(flow);
  const Predecessors predecessors(flow);
  const std::vector<bool> inRoutine = routineCode(flow);
  // Marks stamped with the variable's index + 1, so that no array is cleared between variables.
  struct Marks {
    std::uint32_t set = 0;    // the node sets the variable
    std::uint32_t visit = 0;  // a search came through the node
  };
  std::vector<Marks> marks(flow.size());
  std::vector<std::uint32_t> pending;
  struct Open {
    std::uint32_t enter;
    std::uint32_t leave;
  };
  std::vector<Open> open;
  for (std::uint32_t v = 0; v < events.size(); ++v) {
    std::vector<Event>& list = events[v];
    if (list.empty()) continue;
    const std::uint32_t stamp = v + 1;
    bool routineSets = false;
    // The first and last places of the reached sets in the walk of the dominator tree.
    std::uint32_t firstSet = 0xFFFFFFFFu;
    std::uint32_t lastSet = 0;
    for (const Event& event : list) {
      if (!event.sets) continue;
      marks[event.node].set = stamp;
      routineSets = routineSets || inRoutine[event.node];
      if (!dominators.reached(event.node)) continue;
      firstSet = std::min(firstSet, dominators.enter(event.node));
      lastSet = std::max(lastSet, dominators.enter(event.node));
    }
    // A node that dominates every set is reached first on a path without
    // one: the search can end there (the start dominates everything).
    const auto dominatesEverySet = [&](std::uint32_t node) {
      return firstSet == 0xFFFFFFFFu ||
             (dominators.enter(node) <= firstSet && lastSet < dominators.leave(node));
    };
    // The reads worth a search: reached, not in a FOR that sets first, not dominated by a set.
    std::sort(list.begin(), list.end(), [&](const Event& a, const Event& b) {
      const std::uint32_t ea = dominators.enter(a.node);
      const std::uint32_t eb = dominators.enter(b.node);
      if (ea != eb) return ea < eb;
      return !a.sets && b.sets;  // at one node the read first: a node's own set does not dominate its read
    });
    std::vector<Event> searched;
    open.clear();
    for (const Event& event : list) {
      if (!dominators.reached(event.node)) continue;
      const std::uint32_t enter = dominators.enter(event.node);
      while (!open.empty() && open.back().leave <= enter) open.pop_back();
      if (event.sets) {
        open.push_back({enter, dominators.leave(event.node)});
        continue;
      }
      if (!open.empty()) continue;
      if (marks[event.node].set == stamp &&
          context.statementClass(model.names[event.name].statement) == StatementClass::For) {
        continue;
      }
      searched.push_back(event);
    }
    std::sort(searched.begin(), searched.end(), [](const Event& a, const Event& b) {
      return a.node != b.node ? a.node < b.node : a.name < b.name;
    });
    std::uint32_t found = NoModelIndex;
    for (const Event& read : searched) {
      if (marks[read.node].visit == stamp) continue;  // an earlier search found no way from the start through it
      marks[read.node].visit = stamp;
      pending.assign(1, read.node);
      while (!pending.empty() && found == NoModelIndex) {
        const std::uint32_t node = pending.back();
        pending.pop_back();
        if (dominatesEverySet(node)) {
          found = read.name;
          break;
        }
        for (std::uint32_t e = predecessors.first[node]; e < predecessors.first[node + 1]; ++e) {
          const FlowEdge& edge = predecessors.edges[e];
          const std::uint32_t from = edge.to;
          if (marks[from].visit == stamp || marks[from].set == stamp) continue;
          if (edge.kind == EdgeKind::AfterCall && routineSets) continue;
          marks[from].visit = stamp;
          pending.push_back(from);
        }
      }
      if (found != NoModelIndex) break;
    }
    if (found == NoModelIndex) continue;
    const ModelVariable& variable = model.variables[v];
    context.report(LintId::ReadBeforeSet, model.names[found].span,
                   joined({"variable '", variable.name, "' may be read here before it is set"}),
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
                     joined({"variable '", variable.name,
                             use.sets == 0 ? "' is declared but never used" : "' is set but never read"}));
    } else if (use.reads > 0 && use.sets == 0 && enabled.contains(LintId::UnsetVariable)) {
      context.report(LintId::UnsetVariable, declared,
                     joined({"variable '", variable.name, "' is read but never set; it always holds its default"}),
                     {{model.names[use.firstRead].span, "read here"}});
    }
  }
  if (enabled.contains(LintId::ReadBeforeSet) && context.flow.size() > 0) readBeforeSet(context, uses);
}

}  // namespace zolc::lint
