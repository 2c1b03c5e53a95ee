#include "lint/script_lints.h"

#include <algorithm>
#include <new>
#include <tuple>

#include "lint/control_flow.h"
#include "lint/lint_context.h"
#include "lint/lint_directives.h"
#include "program/program_reader.h"

namespace zolc::lint {

LintSet LintSet::all() {
  LintSet set;
  for (const LintKind& kind : lintCatalog()) set.set(kind.id, true);
  return set;
}

LintSet LintSet::group(LintGroup group) {
  LintSet set;
  for (const LintKind& kind : lintCatalog()) set.set(kind.id, kind.group == group);
  return set;
}

std::vector<LintFinding> lintScript(std::string_view source, const ScriptModel& model,
                                    std::span<const std::uint8_t> program, const LintSet& enabled) {
  std::vector<LintFinding> findings;
  if (!model.complete || enabled.empty()) return findings;
  const program::ProgramImage image = program::readProgram(program);
  const ControlFlow flow(image);
  LintContext context(source, model, image, flow, findings);
  controlFlowLints(context, enabled);
  variableLints(context, enabled);
  statementLints(context, enabled);

  const SilencingDirectives directives = readDirectives(source, model);
  std::erase_if(findings, [&](const LintFinding& finding) {
    return directives.silences(finding.lint, model.lineAt(finding.span.begin));
  });
  if (enabled.contains(LintId::Directive)) {
    for (const LintFinding& problem : directives.problems()) {
      if (!directives.silences(LintId::Directive, model.lineAt(problem.span.begin))) findings.push_back(problem);
    }
  }
  std::stable_sort(findings.begin(), findings.end(), [](const LintFinding& a, const LintFinding& b) {
    return std::tie(a.span.begin, a.span.end, a.lint) < std::tie(b.span.begin, b.span.end, b.lint);
  });
  return findings;
}

}  // namespace zolc::lint
