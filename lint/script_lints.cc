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
                                    std::span<const std::uint8_t> program, const LintSet& enabled,
                                    const Country& country) {
  std::vector<LintFinding> findings;
  if (!model.complete || enabled.empty()) return findings;
  const program::ProgramImage image = program::readProgramCode(program);
  const ControlFlow flow(image.complete() ? std::span<const std::int16_t>(image.code) : std::span<const std::int16_t>());
  LintContext context(source, model, image, flow, country, findings);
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
  // Sorted by place through their keys: a finding is costly to move, and
  // the lints give theirs in source order, so often nothing moves at all.
  struct Key {
    std::uint32_t begin;
    std::uint32_t end;
    LintId lint;
    std::uint32_t index;
    bool operator<(const Key& other) const {
      return std::tie(begin, end, lint, index) < std::tie(other.begin, other.end, other.lint, other.index);
    }
  };
  std::vector<Key> keys;
  keys.reserve(findings.size());
  for (std::uint32_t i = 0; i < findings.size(); ++i) {
    keys.push_back({findings[i].span.begin, findings[i].span.end, findings[i].lint, i});
  }
  if (std::is_sorted(keys.begin(), keys.end())) return findings;
  // Each lint's findings are one ascending run or a few: the runs are merged
  // pairwise, as many rounds as it takes to halve them down to one.
  std::vector<std::size_t> runs{0};
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (keys[i] < keys[i - 1]) runs.push_back(i);
  }
  runs.push_back(keys.size());
  while (runs.size() > 2) {
    std::vector<std::size_t> merged{0};
    for (std::size_t r = 0; r + 2 < runs.size(); r += 2) {
      std::inplace_merge(keys.begin() + static_cast<std::ptrdiff_t>(runs[r]),
                         keys.begin() + static_cast<std::ptrdiff_t>(runs[r + 1]),
                         keys.begin() + static_cast<std::ptrdiff_t>(runs[r + 2]));
      merged.push_back(runs[r + 2]);
    }
    if (runs.size() % 2 == 0) merged.push_back(runs.back());
    runs = std::move(merged);
  }
  std::vector<LintFinding> sorted;
  sorted.reserve(findings.size());
  for (const Key& key : keys) sorted.push_back(std::move(findings[key.index]));
  return sorted;
}

}  // namespace zolc::lint
