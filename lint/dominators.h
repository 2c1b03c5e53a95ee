// Dominators of the control flow: node d dominates node n when every path
// from the start of the code to n passes d. Computed once per script by the
// algorithm of Lengauer and Tarjan (its simple form, with path compression:
// O(E log N)), and kept as intervals of a walk of the dominator tree, so
// that whether d dominates n is two comparisons.
#pragma once

#include <cstdint>
#include <vector>

#include "lint/control_flow.h"

namespace zolc::lint {

class Dominators {
 public:
  explicit Dominators(const ControlFlow& flow);

  // Whether the start of the code reaches the node.
  bool reached(std::uint32_t node) const { return enter_[node] != Unreached; }
  // Whether dominator lies on every path from the start to node, and is not node itself.
  bool strictlyDominates(std::uint32_t dominator, std::uint32_t node) const {
    return reached(dominator) && reached(node) && enter_[dominator] < enter_[node] && enter_[node] < leave_[dominator];
  }
  // The place of the node in the walk of the dominator tree: an ancestor's
  // [enter, leave) holds the places of all the nodes it dominates.
  std::uint32_t enter(std::uint32_t node) const { return enter_[node]; }
  std::uint32_t leave(std::uint32_t node) const { return leave_[node]; }

 private:
  static constexpr std::uint32_t Unreached = 0xFFFFFFFFu;
  std::vector<std::uint32_t> enter_;
  std::vector<std::uint32_t> leave_;
};

}  // namespace zolc::lint
