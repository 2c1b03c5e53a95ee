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
  const program::ProgramImage image = program::readProgramCode(program);
  const ControlFlow flow(image.complete() ? std::span<const std::int16_t>(image.code) : std::span<const std::int16_t>());
  LintContext context(source, model, image, flow, findings);
  controlFlowLints(context, enabled);
  variableLints(context, enabled);
  statementLints(context, enabled);

  const SilencingDirectives directives = readDirectives(source, model);
  // Most scripts have no silencing comment: then no finding needs its line.
  if (!directives.empty()) {
    std::erase_if(findings, [&](const LintFinding& finding) {
      return directives.silences(finding.lint, model.lineAt(finding.span.begin));
    });
  }
  if (enabled.contains(LintId::Directive)) {
    for (const LintFinding& problem : directives.problems()) {
      if (!directives.silences(LintId::Directive, model.lineAt(problem.span.begin))) findings.push_back(problem);
    }
  }
  // Sorted by place through their indexes: a finding is costly to move.
  std::vector<std::uint32_t> order(findings.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const LintFinding& x = findings[a];
    const LintFinding& y = findings[b];
    return std::tie(x.span.begin, x.span.end, x.lint, a) < std::tie(y.span.begin, y.span.end, y.lint, b);
  });
  std::vector<LintFinding> sorted;
  sorted.reserve(findings.size());
  for (const std::uint32_t i : order) sorted.push_back(std::move(findings[i]));
  return sorted;
}

}  // namespace zolc::lint
