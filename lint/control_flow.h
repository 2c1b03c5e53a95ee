// The control flow of a compiled program, read from its code.
//
// The code is exact where the source is not: every block, FOR and single-line
// IF has become conditional and plain jumps, so the graph is built from the
// statements of the program's code, one node per statement, and mapped back
// to the script through the model's code positions. The code is walked here
// word by word, as the program reader decodes it but without building its
// expressions (a test holds the two to the same statements): on full-l the
// reader's decoding took a third of the lints' instructions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "program/program_reader.h"

namespace zolc::lint {

enum class EdgeKind : std::uint8_t {
  FallThrough,  // to the next statement of the code
  Jump,         // GOTO and the jumps of blocks
  Conditional,  // where IF and WHILE go when the condition is false
  Call,         // GOSUB into its routine
  AfterCall,    // GOSUB on to the next statement, once the routine returns
};

struct FlowEdge {
  std::uint32_t to = 0;  // node
  EdgeKind kind = EdgeKind::FallThrough;
  // The code position of the word that holds the target (jumps, conditionals
  // and calls), which is how the model names the jumps a script writes.
  std::uint32_t targetWord = 0;
};

// Opcodes after which control goes nowhere: END, STOP, RETURN, GOODBYE, BYE, HANGUP.
bool endsControl(std::int16_t opcode);

class ControlFlow {
 public:
  // The graph of the code words; empty when they do not decode whole into statements.
  explicit ControlFlow(std::span<const std::int16_t> code);

  std::size_t size() const { return positions_.size(); }
  // The code position of a node's first word.
  std::uint32_t position(std::uint32_t node) const { return positions_[node]; }
  std::int16_t opcode(std::uint32_t node) const { return opcodes_[node]; }
  // The node that starts at the code position, if one does.
  std::optional<std::uint32_t> nodeAt(std::uint32_t position) const;
  // The nodes that start in the code bytes [begin, end).
  std::pair<std::uint32_t, std::uint32_t> nodesIn(std::uint32_t begin, std::uint32_t end) const;
  // The node whose words hold the code position, if any.
  std::optional<std::uint32_t> nodeHolding(std::uint32_t position) const;
  std::span<const FlowEdge> successors(std::uint32_t node) const {
    return std::span<const FlowEdge>(edges_).subspan(firstEdge_[node], firstEdge_[node + 1] - firstEdge_[node]);
  }

  // The nodes reached from the start of the code along the edges whose kind
  // follow lets through, in one pass over the graph.
  template <typename Follow>
  std::vector<bool> reachedFromStart(Follow follow) const {
    std::vector<bool> reached(size(), false);
    if (size() == 0) return reached;
    std::vector<std::uint32_t> pending{0};
    reached[0] = true;
    while (!pending.empty()) {
      const std::uint32_t node = pending.back();
      pending.pop_back();
      for (const FlowEdge& edge : successors(node)) {
        if (reached[edge.to] || !follow(edge)) continue;
        reached[edge.to] = true;
        pending.push_back(edge.to);
      }
    }
    return reached;
  }

 private:
  std::vector<std::uint32_t> positions_;
  std::vector<std::int16_t> opcodes_;
  std::vector<std::uint32_t> firstEdge_;  // node's edges are [firstEdge_[node], firstEdge_[node + 1])
  std::vector<FlowEdge> edges_;
  std::vector<std::uint32_t> nodeOfWord_;  // code word -> 1 + the node starting there, or 0
  std::vector<std::uint32_t> nodeFrom_;    // code word (and one past the last) -> the first node starting at or after it
  std::vector<std::uint32_t> holding_;     // code word -> the node whose words hold it
};

}  // namespace zolc::lint
