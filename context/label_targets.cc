#include "context/label_targets.h"

#include <limits>
#include <new>

namespace zolc {

void LabelTargets::record(int codePosition, std::string_view name) {
  if (!complete_) return;
  if (names_.size() + name.size() > std::numeric_limits<std::uint32_t>::max()) {
    complete_ = false;
    return;
  }
  try {
    targets_.push_back(Target{codePosition, static_cast<std::uint32_t>(names_.size()),
                              static_cast<std::uint32_t>(name.size())});
    names_.append(name);
  } catch (const std::bad_alloc&) {
    complete_ = false;
  }
}

bool LabelTargets::allFoundIn(const LabelTable& labels) const {
  if (!complete_) return false;
  for (const Target& target : targets_) {
    if (labels.labelNamed(nameOf(target)) == nullptr) return false;
  }
  return true;
}

void LabelTargets::writeInto(CodeStream& code, const LabelTable& labels) const {
  for (const Target& target : targets_) {
    // Only words the stream holds: a target whose word did not fit was never written.
    if (target.codePosition + 2 > code.position()) continue;
    if (const LabelEntry* label = labels.labelNamed(nameOf(target))) {
      code.patch(target.codePosition, label->codePosition);
    }
  }
}

void LabelTargets::clear() {
  targets_ = std::vector<Target>();
  names_ = std::string();
  complete_ = true;
}

std::string_view LabelTargets::nameOf(const Target& target) const {
  return std::string_view(names_).substr(target.nameStart, target.nameLength);
}

}  // namespace zolc
