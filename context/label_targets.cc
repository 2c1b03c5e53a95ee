/*
 * Resolves recorded jump targets against a label table and patches the positions into the code.
 * The names lie back to back in one store, so each walk over the targets adds up name lengths to
 * find where the next name begins. allFoundIn overwrites hashes with positions, and resolved_ says
 * which of the two the shared field holds.
 */
#include "context/label_targets.h"

namespace zolc {

bool LabelTargets::allFoundIn(const LabelTable& labels) {
  if (!complete_) return false;
  if (resolved_) return true;
  std::size_t nameStart = 0;
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    const LabelEntry* label = labels.labelNamed(nameOf(targets_[i], nameStart));
    nameStart += targets_[i].nameLength;
    if (label == nullptr) {
      // The targets before i already hold positions, which a later lookup would take for hashes.
      // With the first target found and the second missing, i is 1 and one hash is restored.
      restoreHashes(i);
      return false;
    }
    // Position and hash share the word: the hash is not needed again for this target.
    targets_[i].nameHashOrPosition = static_cast<std::uint16_t>(label->codePosition);
  }
  resolved_ = true;
  return true;
}

void LabelTargets::restoreHashes(std::size_t count) {
  std::size_t nameStart = 0;
  for (std::size_t i = 0; i < count; ++i) {
    targets_[i].nameHashOrPosition = static_cast<std::uint32_t>(hashText(names_.view(nameStart, targets_[i].nameLength)));
    nameStart += targets_[i].nameLength;
  }
  resolved_ = false;
}

void LabelTargets::writeInto(CodeStream& code, const LabelTable& labels) const {
  std::size_t nameStart = 0;
  for (const Target& target : targets_) {
    const std::size_t start = nameStart;
    // Advanced before the continue below, so that a skipped target still moves the start on to the
    // next name.
    nameStart += target.nameLength;
    // Only words the stream holds: a target whose word did not fit was never written.
    if (target.codePosition + 2 > code.position()) continue;
    if (resolved_) {
      code.patch(target.codePosition, static_cast<std::int16_t>(target.nameHashOrPosition));
    } else if (const LabelEntry* label = labels.labelNamed(nameOf(target, start))) {
      code.patch(target.codePosition, label->codePosition);
    }
  }
}

std::vector<MissingTarget> LabelTargets::missingIn(const LabelTable& labels) const {
  std::vector<MissingTarget> missing;
  if (resolved_) return missing;
  std::size_t nameStart = 0;
  for (const Target& target : targets_) {
    const HashedName name = nameOf(target, nameStart);
    nameStart += target.nameLength;
    if (labels.labelNamed(name) == nullptr) missing.push_back(MissingTarget{target.line, name.text, target.whenMissing});
  }
  return missing;
}

void LabelTargets::clear() {
  // A new vector is assigned because clear() alone would keep the capacity.
  targets_ = std::vector<Target>();
  names_.clear();
  complete_ = true;
  resolved_ = false;
}

}  // namespace zolc
