#include "tools/zolc_fmt/unified_diff.h"

#include <algorithm>
#include <vector>

namespace zolc::fmt {

namespace {

constexpr std::size_t ContextLines = 3;

struct Line {
  std::string_view text;  // without its LF
  bool ended = true;      // has an LF (the last line may not)
};

std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(Line{text, false});
      break;
    }
    lines.push_back(Line{text.substr(0, end), true});
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool sameLine(const Line& a, const Line& b) { return a.text == b.text && a.ended == b.ended; }

enum class Edit : char { Keep = ' ', Remove = '-', Add = '+' };

struct Step {
  Edit edit;
  std::size_t before;  // index into the old lines (Keep, Remove)
  std::size_t after;   // index into the new lines (Keep, Add)
};

// A formatter changes lines in place and leaves some out, and never adds
// one: so a line that differs is either left out (when the next one matches)
// or replaced. The script is linear in the lines, whatever their number.
std::vector<Step> editScript(const std::vector<Line>& before, const std::vector<Line>& after) {
  std::vector<Step> steps;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < before.size() || j < after.size()) {
    if (i < before.size() && j < after.size() && sameLine(before[i], after[j])) {
      steps.push_back({Edit::Keep, i++, j++});
    } else if (i < before.size() && (j == after.size() || (i + 1 < before.size() && sameLine(before[i + 1], after[j])))) {
      steps.push_back({Edit::Remove, i++, j});
    } else if (i == before.size()) {
      steps.push_back({Edit::Add, i, j++});
    } else {
      steps.push_back({Edit::Remove, i++, j});
      steps.push_back({Edit::Add, i, j++});
    }
  }
  // Within each run of changes, the removals before the additions, as diff writes them.
  for (std::size_t start = 0; start < steps.size();) {
    if (steps[start].edit == Edit::Keep) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < steps.size() && steps[end].edit != Edit::Keep) ++end;
    std::stable_partition(steps.begin() + static_cast<std::ptrdiff_t>(start), steps.begin() + static_cast<std::ptrdiff_t>(end),
                          [](const Step& step) { return step.edit == Edit::Remove; });
    start = end;
  }
  return steps;
}

std::string range(std::size_t first, std::size_t count) {
  // diff numbers an empty range by the line before it.
  const std::size_t shown = count == 0 ? first : first + 1;
  return count == 1 ? std::to_string(shown) : std::to_string(shown) + "," + std::to_string(count);
}

}  // namespace

std::string unifiedDiff(std::string_view before, std::string_view after, std::string_view name) {
  if (before == after) return {};
  const std::vector<Line> oldLines = splitLines(before);
  const std::vector<Line> newLines = splitLines(after);
  const std::vector<Step> steps = editScript(oldLines, newLines);
  std::string diff("--- ");
  diff.append(name).append("\toriginal\n+++ ").append(name).append("\tformatted\n");
  std::size_t index = 0;
  while (index < steps.size()) {
    while (index < steps.size() && steps[index].edit == Edit::Keep) ++index;
    if (index == steps.size()) break;
    // The hunk: from three lines before this change to three after the last
    // change that lies within six lines of the one before it.
    const std::size_t first = index >= ContextLines ? index - ContextLines : 0;
    std::size_t last = index;
    for (std::size_t scan = index; scan < steps.size(); ++scan) {
      if (steps[scan].edit != Edit::Keep) {
        last = scan;
      } else if (scan - last > 2 * ContextLines) {
        break;
      }
    }
    const std::size_t end = std::min(steps.size(), last + 1 + ContextLines);
    std::size_t oldCount = 0;
    std::size_t newCount = 0;
    for (std::size_t step = first; step < end; ++step) {
      if (steps[step].edit != Edit::Add) ++oldCount;
      if (steps[step].edit != Edit::Remove) ++newCount;
    }
    diff += "@@ -" + range(steps[first].before, oldCount) + " +" + range(steps[first].after, newCount) + " @@\n";
    for (std::size_t step = first; step < end; ++step) {
      const Line& line = steps[step].edit == Edit::Add ? newLines[steps[step].after] : oldLines[steps[step].before];
      diff += static_cast<char>(steps[step].edit);
      diff += line.text;
      diff += '\n';
      if (!line.ended) diff += "\\ No newline at end of file\n";
    }
    index = end;
  }
  return diff;
}

}  // namespace zolc::fmt
