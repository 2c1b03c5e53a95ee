// read-before-set against the plain search it stands for: from the start,
// forwards, stopping where the variable is set, a GOSUB stopping too when
// the routines set the variable somewhere. The lint reports a variable
// exactly when that search meets a read of it; generated programs of the
// whole language hold it to that.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "driver/buffer_compile.h"
#include "lint/control_flow.h"
#include "lint/script_lints.h"
#include "program/program_reader.h"
#include "statements/statement_table.h"
#include "tests/support/feature_program.h"
#include "tests/support/random_program.h"

namespace zolc::lint {
namespace {

// The keyword comes with its closing blank. A statement that compiled by no keyword row gives an
// empty view, which equals none of the keywords compared below.
std::string_view keywordOf(const ScriptModel& model, std::uint32_t statement) {
  const ModelStatement& s = model.statements[statement];
  if (s.form != StatementForm::Keyword || s.row < 0) return {};
  return statementTable[static_cast<std::size_t>(s.row)].keyword;
}

// The same eight keywords that classOf in lint_context.cc puts under ThroughAddress. A variable
// named in one of these statements is left out of the search altogether.
bool throughAddress(std::string_view keyword) {
  for (const std::string_view k : {"VARADDR ", "VARSEG ", "VAROFF ", "POKE ", "POKEB ", "POKEW ", "POKEDW ", "DOINTR "}) {
    if (keyword == k) return true;
  }
  return false;
}

// The variables the plain search finds read before set.
std::set<std::string> searchedVariables(const ScriptModel& model, const ControlFlow& flow) {
  const std::size_t count = model.variables.size();
  std::vector<int> reads(count, 0), sets(count, 0);
  std::vector<bool> excluded(count, false);
  for (const ModelName& name : model.names) {
    if (name.target >= count) continue;
    if (name.role != NameRole::Read && name.role != NameRole::Write && name.role != NameRole::ReadWrite) continue;
    const std::string_view keyword = keywordOf(model, name.statement);
    // A FOR names its variable as written but also tests it, so it counts as a read and a set: a
    // variable used only by a FOR has one of each.
    if (name.role != NameRole::Write || keyword == "FOR ") ++reads[name.target];
    if (name.role != NameRole::Read) ++sets[name.target];
    if (throughAddress(keyword)) excluded[name.target] = true;
  }
  // The routines' code.
  std::vector<bool> inRoutine(flow.size(), false);
  std::vector<std::uint32_t> pending;
  for (std::uint32_t node = 0; node < flow.size(); ++node) {
    for (const FlowEdge& edge : flow.successors(node)) {
      // The targets of the calls are the seeds; the loop below then follows every kind of edge
      // from them, so routines called by routines are included.
      if (edge.kind != EdgeKind::Call || inRoutine[edge.to]) continue;
      inRoutine[edge.to] = true;
      pending.push_back(edge.to);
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
  std::set<std::string> found;
  for (std::uint32_t v = 0; v < count; ++v) {
    // Only variables both read and set somewhere are searched; one that is never set at all is not
    // reported here.
    if (model.variables[v].predeclared || excluded[v] || reads[v] == 0 || sets[v] == 0) continue;
    std::vector<bool> readAt(flow.size(), false), setAt(flow.size(), false);
    for (const ModelName& name : model.names) {
      if (name.target != v) continue;
      if (name.role != NameRole::Read && name.role != NameRole::Write && name.role != NameRole::ReadWrite) continue;
      const ModelStatement& statement = model.statements[name.statement];
      // The marks go on the first node of the statement's code, and a statement without code marks
      // nothing. A ReadWrite name goes into setAt alone, so it stops the search instead of being
      // found as a read.
      const auto node = flow.nodeAt(statement.codeBegin);
      if (!node || statement.codeEnd <= statement.codeBegin) continue;
      (name.role == NameRole::Read ? readAt : setAt)[*node] = true;
    }
    bool routineSets = false;
    for (std::uint32_t node = 0; node < flow.size(); ++node) {
      // One set anywhere in any routine is enough, whichever routine a given GOSUB calls.
      if (setAt[node] && inRoutine[node]) routineSets = true;
      // A FOR sets its variable before its test reads it.
      if (readAt[node] && setAt[node]) {
        const std::uint32_t statement = model.statementAtCode(flow.position(node));
        if (statement != NoModelIndex && keywordOf(model, statement) == "FOR ") readAt[node] = false;
      }
    }
    std::vector<bool> visited(flow.size(), false);
    // The list is shared with the routine search and may hold leftovers from a variable whose
    // search broke off early, so it is reset to the start node alone.
    pending.assign(1, 0);
    visited[0] = true;
    while (!pending.empty()) {
      const std::uint32_t node = pending.back();
      pending.pop_back();
      if (readAt[node]) {
        found.insert(model.variables[v].name);
        break;
      }
      if (setAt[node]) continue;
      for (const FlowEdge& edge : flow.successors(node)) {
        // When routines set the variable, the path past the GOSUB is dropped, but the call edge is
        // still followed, so a read inside the routine before its set is found.
        if (visited[edge.to] || (edge.kind == EdgeKind::AfterCall && routineSets)) continue;
        visited[edge.to] = true;
        pending.push_back(edge.to);
      }
    }
  }
  return found;
}

// Whether the source compiled (and so was compared).
bool expectTheSearchsVariables(const std::string& source) {
  ScriptModel model;
  const BufferCompileResult compiled = compileBuffer("RBS.ZOS", source, Country(), false, &model);
  // A program that does not compile, or whose model is incomplete, has nothing to compare and is
  // not counted.
  if (!compiled.program || !model.complete) return false;
  const program::ProgramImage image = program::readProgramCode(*compiled.program);
  const ControlFlow flow(image.code);
  LintSet only;
  only.set(LintId::ReadBeforeSet, true);
  std::set<std::string> reported;
  for (const LintFinding& finding : lintScript(source, model, *compiled.program, only)) {
    // A finding starts at the variable's name, which leads back to the variable. Collecting names
    // in a set makes several findings for one variable count once, as in the search.
    const std::uint32_t name = model.nameAt(finding.span.begin);
    EXPECT_NE(name, NoModelIndex);
    if (name != NoModelIndex && model.names[name].target < model.variables.size()) {
      reported.insert(model.variables[model.names[name].target].name);
    }
  }
  EXPECT_EQ(reported, searchedVariables(model, flow)) << source;
  return true;
}

TEST(ReadBeforeSet, ReportsWhatThePlainSearchFinds) {
  int compared = 0;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    // Each call adds 1 when its program was compared, so 60 seeds with two programs each give at
    // most 120.
    compared += expectTheSearchsVariables(testing::randomProgram(seed));
    compared += expectTheSearchsVariables(testing::featureProgram(seed, false).source);
  }
  // More than half of the programs must really have been compared; otherwise the test could pass
  // with generators whose scripts no longer compile.
  EXPECT_GT(compared, 60);
}

}  // namespace
}  // namespace zolc::lint
