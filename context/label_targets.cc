#include "context/label_targets.h"

#include <limits>
#include <new>

namespace zolc {

void LabelTargets::record(int codePosition, const HashedName& name) {
  if (!complete_) return;
  if (names_.size() + name.text.size() > std::numeric_limits<std::uint32_t>::max()) {
    complete_ = false;
    return;
  }
  try {
    targets_.push_back(Target{codePosition, static_cast<std::uint32_t>(names_.size()),
                              static_cast<std::uint32_t>(name.hash)});
    names_.append(name.text);
  } catch (const std::bad_alloc&) {
    complete_ = false;
  }
}

bool LabelTargets::allFoundIn(const LabelTable& labels) const {
  if (!complete_) return false;
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    if (labels.labelNamed(nameOf(i)) == nullptr) return false;
  }
  return true;
}

void LabelTargets::writeInto(CodeStream& code, const LabelTable& labels) const {
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    const Target& target = targets_[i];
    // Only words the stream holds: a target whose word did not fit was never written.
    if (target.codePosition + 2 > code.position()) continue;
    if (const LabelEntry* label = labels.labelNamed(nameOf(i))) {
      code.patch(target.codePosition, label->codePosition);
    }
  }
}

void LabelTargets::clear() {
  targets_ = std::vector<Target>();
  names_ = std::string();
  complete_ = true;
}

HashedName LabelTargets::nameOf(std::size_t index) const {
  const Target& target = targets_[index];
  const std::size_t end = index + 1 < targets_.size() ? targets_[index + 1].nameStart : names_.size();
  return HashedName(std::string_view(names_).substr(target.nameStart, end - target.nameStart), target.nameHash);
}

}  // namespace zolc
