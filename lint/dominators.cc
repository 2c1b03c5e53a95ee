#include "lint/dominators.h"

#include <utility>

namespace zolc::lint {

namespace {

constexpr std::uint32_t None = 0xFFFFFFFFu;

// The immediate dominator of every node the start reaches (None for the
// start and for the nodes it does not reach).
std::vector<std::uint32_t> immediateDominators(const ControlFlow& flow) {
  const std::uint32_t count = static_cast<std::uint32_t>(flow.size());
  std::vector<std::uint32_t> idom(count, None);
  if (count == 0) return idom;
  // Depth-first numbering from the start: number[node] (None: unreached), vertex[number], parent.
  std::vector<std::uint32_t> number(count, None);
  std::vector<std::uint32_t> vertex;
  std::vector<std::uint32_t> parent(count, None);
  vertex.reserve(count);
  {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{0, 0}};  // node, next edge
    number[0] = 0;
    vertex.push_back(0);
    while (!stack.empty()) {
      auto& [node, next] = stack.back();
      const auto edges = flow.successors(node);
      if (next == edges.size()) {
        stack.pop_back();
        continue;
      }
      const std::uint32_t to = edges[next++].to;
      if (number[to] != None) continue;
      number[to] = static_cast<std::uint32_t>(vertex.size());
      vertex.push_back(to);
      parent[to] = node;
      stack.emplace_back(to, 0);
    }
  }
  // The predecessors of every reached node.
  std::vector<std::uint32_t> firstPredecessor(count + 1, 0);
  for (std::uint32_t node = 0; node < count; ++node) {
    if (number[node] == None) continue;
    for (const FlowEdge& edge : flow.successors(node)) ++firstPredecessor[edge.to + 1];
  }
  for (std::uint32_t node = 0; node < count; ++node) firstPredecessor[node + 1] += firstPredecessor[node];
  std::vector<std::uint32_t> predecessors(firstPredecessor[count]);
  {
    std::vector<std::uint32_t> placed = firstPredecessor;  // the next free place of each node
    for (std::uint32_t node = 0; node < count; ++node) {
      if (number[node] == None) continue;
      for (const FlowEdge& edge : flow.successors(node)) predecessors[placed[edge.to]++] = node;
    }
  }
  // semi holds depth-first numbers; ancestor and label form the forest of
  // linked nodes whose paths eval compresses.
  std::vector<std::uint32_t> semi(count, None);
  std::vector<std::uint32_t> ancestor(count, None);
  std::vector<std::uint32_t> label(count);
  for (std::uint32_t node = 0; node < count; ++node) {
    semi[node] = number[node];
    label[node] = node;
  }
  std::vector<std::uint32_t> path;
  const auto eval = [&](std::uint32_t node) {
    if (ancestor[node] == None) return node;
    // Compress the path to the root of node's tree, nearest the root first.
    path.clear();
    for (std::uint32_t x = node; ancestor[ancestor[x]] != None; x = ancestor[x]) path.push_back(x);
    while (!path.empty()) {
      const std::uint32_t x = path.back();
      path.pop_back();
      const std::uint32_t a = ancestor[x];
      if (semi[label[a]] < semi[label[x]]) label[x] = label[a];
      ancestor[x] = ancestor[a];
    }
    return label[node];
  };
  // bucket[w]: the nodes whose semi-dominator is w, as a list threaded through nextInBucket.
  std::vector<std::uint32_t> bucket(count, None);
  std::vector<std::uint32_t> nextInBucket(count, None);
  for (std::size_t i = vertex.size(); i-- > 1;) {
    const std::uint32_t w = vertex[i];
    for (std::uint32_t p = firstPredecessor[w]; p < firstPredecessor[w + 1]; ++p) {
      const std::uint32_t u = eval(predecessors[p]);
      if (semi[u] < semi[w]) semi[w] = semi[u];
    }
    const std::uint32_t semiVertex = vertex[semi[w]];
    nextInBucket[w] = bucket[semiVertex];
    bucket[semiVertex] = w;
    ancestor[w] = parent[w];
    for (std::uint32_t v = bucket[parent[w]]; v != None; v = nextInBucket[v]) {
      const std::uint32_t u = eval(v);
      idom[v] = semi[u] < semi[v] ? u : parent[w];
    }
    bucket[parent[w]] = None;
  }
  for (std::size_t i = 1; i < vertex.size(); ++i) {
    const std::uint32_t w = vertex[i];
    if (idom[w] != vertex[semi[w]]) idom[w] = idom[idom[w]];
  }
  return idom;
}

}  // namespace

Dominators::Dominators(const ControlFlow& flow) : enter_(flow.size(), Unreached), leave_(flow.size(), Unreached) {
  const std::uint32_t count = static_cast<std::uint32_t>(flow.size());
  if (count == 0) return;
  const std::vector<std::uint32_t> idom = immediateDominators(flow);
  // The dominator tree's children, threaded lists; then one walk for the intervals.
  std::vector<std::uint32_t> firstChild(count, None);
  std::vector<std::uint32_t> nextSibling(count, None);
  for (std::uint32_t node = count; node-- > 1;) {
    if (idom[node] == None) continue;
    nextSibling[node] = firstChild[idom[node]];
    firstChild[idom[node]] = node;
  }
  std::uint32_t clock = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{0, firstChild[0]}};  // node, next child
  enter_[0] = clock++;
  while (!stack.empty()) {
    auto& [node, child] = stack.back();
    if (child == None) {
      leave_[node] = clock;
      stack.pop_back();
      continue;
    }
    const std::uint32_t visit = child;
    child = nextSibling[visit];
    enter_[visit] = clock++;
    stack.emplace_back(visit, firstChild[visit]);
  }
}

}  // namespace zolc::lint
