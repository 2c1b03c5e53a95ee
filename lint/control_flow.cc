#include "lint/control_flow.h"

#include <algorithm>

#include "context/statement_opcodes.h"

namespace zolc::lint {

namespace {

constexpr std::int16_t ReturnOpcode = 42;
constexpr std::int16_t StopOpcode = 58;
constexpr std::int16_t GoodbyeOpcode = 71;
constexpr std::int16_t ByeOpcode = 70;
constexpr std::int16_t HangupOpcode = 26;

}  // namespace

bool endsControl(std::int16_t opcode) {
  return opcode == EndOpcode || opcode == StopOpcode || opcode == ReturnOpcode || opcode == GoodbyeOpcode ||
         opcode == ByeOpcode || opcode == HangupOpcode;
}

ControlFlow::ControlFlow(const program::ProgramImage& image) {
  firstEdge_.push_back(0);
  if (!image.complete()) return;
  const std::size_t count = image.statements.size();
  nodeOfWord_.assign(image.code.size(), 0);
  positions_.reserve(count);
  opcodes_.reserve(count);
  endWords_.reserve(count);
  for (std::size_t node = 0; node < count; ++node) {
    const program::Statement& statement = image.statements[node];
    nodeOfWord_[statement.firstWord] = static_cast<std::uint32_t>(node + 1);
    positions_.push_back(static_cast<std::uint32_t>(statement.firstWord * 2));
    opcodes_.push_back(statement.opcode);
    endWords_.push_back(static_cast<std::uint32_t>(statement.endWord));
  }
  edges_.reserve(count * 2);
  for (std::size_t node = 0; node < count; ++node) {
    const program::Statement& statement = image.statements[node];
    const auto next = static_cast<std::uint32_t>(node + 1);
    const auto jumpTo = [&](EdgeKind kind) {
      for (const program::Argument& argument : statement.arguments) {
        if (argument.kind != program::ArgumentKind::Target || argument.target < 0) continue;
        // A target inside a statement or past the code leads nowhere the graph knows.
        if (const auto to = nodeAt(static_cast<std::uint32_t>(argument.target))) {
          edges_.push_back({*to, kind, static_cast<std::uint32_t>(argument.firstWord * 2)});
        }
      }
    };
    switch (statement.opcode) {
      case JumpOpcode:
        jumpTo(EdgeKind::Jump);
        break;
      case ConditionalJumpOpcode:
        if (next < count) edges_.push_back({next, EdgeKind::FallThrough, 0});
        jumpTo(EdgeKind::Conditional);
        break;
      case GosubOpcode:
        jumpTo(EdgeKind::Call);
        if (next < count) edges_.push_back({next, EdgeKind::AfterCall, 0});
        break;
      default:
        if (!endsControl(statement.opcode) && next < count) edges_.push_back({next, EdgeKind::FallThrough, 0});
        break;
    }
    firstEdge_.push_back(static_cast<std::uint32_t>(edges_.size()));
  }
}

std::optional<std::uint32_t> ControlFlow::nodeAt(std::uint32_t position) const {
  if (position % 2 != 0 || position / 2 >= nodeOfWord_.size()) return std::nullopt;
  const std::uint32_t entry = nodeOfWord_[position / 2];
  if (entry == 0) return std::nullopt;
  return entry - 1;
}

std::pair<std::uint32_t, std::uint32_t> ControlFlow::nodesIn(std::uint32_t begin, std::uint32_t end) const {
  const auto first = std::lower_bound(positions_.begin(), positions_.end(), begin);
  const auto last = std::lower_bound(first, positions_.end(), end);
  return {static_cast<std::uint32_t>(first - positions_.begin()), static_cast<std::uint32_t>(last - positions_.begin())};
}

std::optional<std::uint32_t> ControlFlow::nodeHolding(std::uint32_t position) const {
  const auto after = std::upper_bound(positions_.begin(), positions_.end(), position);
  if (after == positions_.begin()) return std::nullopt;
  const auto node = static_cast<std::uint32_t>(after - positions_.begin() - 1);
  if (position / 2 >= endWords_[node]) return std::nullopt;
  return node;
}

}  // namespace zolc::lint
