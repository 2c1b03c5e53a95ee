#include "context/label_targets.h"

namespace zolc {

bool LabelTargets::allFoundIn(const LabelTable& labels) const {
  if (!complete_) return false;
  if (resolved_) return true;
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    const LabelEntry* label = labels.labelNamed(nameOf(i));
    if (label == nullptr) {
      restoreHashes(i);
      return false;
    }
    // Position and hash share the word: the hash is not needed again for this target.
    targets_[i].nameHashOrPosition = static_cast<std::uint16_t>(label->codePosition);
  }
  resolved_ = true;
  return true;
}

void LabelTargets::restoreHashes(std::size_t count) const {
  for (std::size_t i = 0; i < count; ++i) {
    targets_[i].nameHashOrPosition = static_cast<std::uint32_t>(hashText(nameOf(i).text));
  }
  resolved_ = false;
}

void LabelTargets::writeInto(CodeStream& code, const LabelTable& labels) const {
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    const Target& target = targets_[i];
    // Only words the stream holds: a target whose word did not fit was never written.
    if (target.codePosition + 2 > code.position()) continue;
    if (resolved_) {
      code.patch(target.codePosition, static_cast<std::int16_t>(target.nameHashOrPosition));
    } else if (const LabelEntry* label = labels.labelNamed(nameOf(i))) {
      code.patch(target.codePosition, label->codePosition);
    }
  }
}

std::vector<MissingTarget> LabelTargets::missingIn(const LabelTable& labels) const {
  std::vector<MissingTarget> missing;
  if (resolved_) return missing;
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    const HashedName name = nameOf(i);
    if (labels.labelNamed(name) == nullptr) {
      missing.push_back(MissingTarget{targets_[i].line, name.text, targets_[i].whenMissing});
    }
  }
  return missing;
}

void LabelTargets::clear() {
  targets_ = std::vector<Target>();
  names_.clear();
  complete_ = true;
  resolved_ = false;
}

HashedName LabelTargets::nameOf(std::size_t index) const {
  const Target& target = targets_[index];
  const std::size_t end = index + 1 < targets_.size() ? targets_[index + 1].nameStart : names_.size();
  return HashedName(names_.view(target.nameStart, end - target.nameStart), target.nameHashOrPosition);
}

}  // namespace zolc
