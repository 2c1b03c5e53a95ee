/*
 * Decodes a program's 16-bit code words into statements and builds from them a control flow graph
 * with one node per statement. A private walker finds where each statement begins and ends and
 * which word holds its jump target. The constructor then fills the lookup tables and the edge list
 * that the queries read. Positions taken from or given to callers are byte offsets, twice the word
 * index, while the walker counts in words. Code that doesn't decode to its very end gives a graph
 * with no nodes, and the queries then return an empty result.
 */
#include "lint/control_flow.h"

#include <algorithm>

#include "context/statement_opcodes.h"
#include "statements/statement_table.h"

namespace zolc::lint {

namespace {

// Marks a word that no statement covers. Zero can't serve here, because it is the number of the
// first node.
constexpr std::uint32_t Outside = 0xFFFFFFFFu;
constexpr std::int16_t ReturnOpcode = 42;
constexpr std::int16_t StopOpcode = 58;
constexpr std::int16_t GoodbyeOpcode = 71;
constexpr std::int16_t ByeOpcode = 70;
constexpr std::int16_t HangupOpcode = 26;

}  // namespace

// True for opcodes that pass no control to the statement after them, so their nodes get no
// outgoing edge. A return has none either: the AfterCall edge of the gosub stands for coming back.
bool endsControl(std::int16_t opcode) {
  return opcode == EndOpcode || opcode == StopOpcode || opcode == ReturnOpcode || opcode == GoodbyeOpcode ||
         opcode == ByeOpcode || opcode == HangupOpcode;
}

namespace {

// A statement of the code: where its words are, and its jump target if it has one.
struct CodeStatement {
  std::uint32_t firstWord = 0;
  // One past the last word, so the statement covers firstWord up to but not including endWord.
  std::uint32_t endWord = 0;
  std::int16_t opcode = 0;
  std::optional<std::uint32_t> targetWord;  // the word that holds the target
};

// The words of the code as statements, or nullopt where they stop making sense.
class CodeWalker {
 public:
  explicit CodeWalker(std::span<const std::int16_t> code) : code_(code) {}

  // Works once per walker, since next_ is not reset. One bad statement discards the whole list:
  // without its length, the start of the next one is unknown.
  std::optional<std::vector<CodeStatement>> statements() {
    std::vector<CodeStatement> statements;
    statements.reserve(code_.size() / 2);
    while (next_ < code_.size()) {
      CodeStatement statement;
      statement.firstWord = static_cast<std::uint32_t>(next_);
      statement.opcode = code_[next_++];
      const StatementEntry* entry = program::decodingEntry(statement.opcode);
      if (entry == nullptr || !arguments(*entry, statement)) return std::nullopt;
      statement.endWord = static_cast<std::uint32_t>(next_);
      statements.push_back(statement);
    }
    return statements;
  }

 private:
  // Expressions end with the word 0; a variable's number (a positive word)
  // is followed by its subscript count and that many expressions, so an
  // expression is over when as many 0 words have come as it and its
  // subscripts need.
  bool terminators(std::size_t needed) {
    // For the words 5 1 7 0 0 0, variable 5 with one subscript raises needed from 1 to 2, variable
    // 7 with none leaves it at 2, and the two closing zeros bring it to 0. Negative words are
    // stepped over singly.
    while (needed > 0) {
      if (next_ >= code_.size()) return false;
      const std::int16_t word = code_[next_++];
      if (word == 0) {
        --needed;
      } else if (word > 0) {
        if (next_ >= code_.size() || code_[next_] < 0) return false;
        needed += static_cast<std::size_t>(code_[next_++]);
      }
    }
    return true;
  }
  bool expression() { return terminators(1); }
  bool reference() {
    // Unlike an expression, a reference has no closing 0 of its own: only its subscripts do, so
    // with a count of 0 it is just two words.
    if (next_ + 1 >= code_.size() || code_[next_] <= 0 || code_[next_ + 1] < 0) return false;
    const auto subscripts = static_cast<std::size_t>(code_[next_ + 1]);
    next_ += 2;
    return terminators(subscripts);
  }
  bool target(CodeStatement& statement) {
    if (next_ >= code_.size()) return false;
    // Keeps the index of the word, not its value, because the edge later reports where the target
    // is written.
    statement.targetWord = static_cast<std::uint32_t>(next_++);
    return true;
  }

  bool arguments(const StatementEntry& entry, CodeStatement& statement) {
    switch (entry.routine) {
      case StatementRoutine::ExpressionArguments:
      case StatementRoutine::ResultVariableArguments:
      case StatementRoutine::VariableArguments: {
        int count = entry.argumentCount;
        // A variadic statement stores its argument count in the word before the arguments, and a
        // negative count is refused.
        if (entry.variadic) {
          if (next_ >= code_.size() || code_[next_] < 0) return false;
          count = code_[next_++];
        }
        for (int i = 0; i < count; ++i) {
          // In a ResultVariableArguments statement only the second argument is a reference.
          // Reading it as an expression would look for a closing 0 that isn't there and run into
          // the next words.
          const bool variable = entry.routine == StatementRoutine::VariableArguments ||
                                (entry.routine == StatementRoutine::ResultVariableArguments && i == 1);
          if (!(variable ? reference() : expression())) return false;
        }
        return true;
      }
      case StatementRoutine::Assignment:
        return reference() && expression();
      case StatementRoutine::JumpToLabel:
        return target(statement);
      case StatementRoutine::Conditional:
        return expression() && target(statement);
      case StatementRoutine::BlockEnd:
      case StatementRoutine::CountedLoop:
      case StatementRoutine::Declaration:
        break;
    }
    return false;  // decodingEntry gives only rows that write statements
  }

  std::span<const std::int16_t> code_;
  std::size_t next_ = 0;
};

}  // namespace

ControlFlow::ControlFlow(std::span<const std::int16_t> code) {
  // The edges of node n lie from firstEdge_[n] up to firstEdge_[n + 1], so the list needs this
  // leading 0 even when there are no nodes.
  firstEdge_.push_back(0);
  std::optional<std::vector<CodeStatement>> decoded = CodeWalker(code).statements();
  if (!decoded) return;
  const std::vector<CodeStatement>& statements = *decoded;
  const std::size_t count = statements.size();
  nodeOfWord_.assign(code.size(), 0);
  positions_.reserve(count);
  opcodes_.reserve(count);
  for (std::size_t node = 0; node < count; ++node) {
    // Stored as node + 1, so that 0 can mean that no statement starts at this word.
    nodeOfWord_[statements[node].firstWord] = static_cast<std::uint32_t>(node + 1);
    positions_.push_back(statements[node].firstWord * 2);
    opcodes_.push_back(statements[node].opcode);
  }
  // Each word's first node at or after it, and the node that holds it.
  nodeFrom_.assign(code.size() + 1, static_cast<std::uint32_t>(count));
  holding_.assign(code.size(), Outside);
  for (std::size_t node = 0; node < count; ++node) {
    for (std::uint32_t word = statements[node].firstWord; word < statements[node].endWord; ++word) {
      holding_[word] = static_cast<std::uint32_t>(node);
    }
  }
  // Runs backwards because a word inside a statement copies the answer of the word after it. With
  // statements at words 0 and 3 in five words of code, nodeFrom_ becomes 0 1 1 1 2 2, the last
  // entry being the node count.
  for (std::size_t word = code.size(); word-- > 0;) {
    nodeFrom_[word] = nodeOfWord_[word] != 0 ? nodeOfWord_[word] - 1 : nodeFrom_[word + 1];
  }
  edges_.reserve(count * 2);
  for (std::size_t node = 0; node < count; ++node) {
    const CodeStatement& statement = statements[node];
    const auto next = static_cast<std::uint32_t>(node + 1);
    const auto jumpTo = [&](EdgeKind kind) {
      if (!statement.targetWord) return;
      const std::int16_t target = code[*statement.targetWord];
      if (target < 0) return;
      // A target inside a statement or past the code leads nowhere the graph knows.
      if (const auto to = nodeAt(static_cast<std::uint32_t>(target))) {
        // The third value is the byte offset of the word holding the target. Edges that no word
        // spells out carry 0 there.
        edges_.push_back({*to, kind, *statement.targetWord * 2});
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
    // Added even for a node without edges, whose range is then empty.
    firstEdge_.push_back(static_cast<std::uint32_t>(edges_.size()));
  }
}

// Finds only the exact start of a statement: an odd position, one inside a statement or one past
// the code gives nullopt.
std::optional<std::uint32_t> ControlFlow::nodeAt(std::uint32_t position) const {
  if (position % 2 != 0 || position / 2 >= nodeOfWord_.size()) return std::nullopt;
  const std::uint32_t entry = nodeOfWord_[position / 2];
  if (entry == 0) return std::nullopt;
  return entry - 1;
}

// Returns a half-open range of the nodes that start at or after begin and before end. Odd
// positions round up to the next word: with statements at bytes 0 and 6, begin 1 and end 7 give
// {1, 2}.
std::pair<std::uint32_t, std::uint32_t> ControlFlow::nodesIn(std::uint32_t begin, std::uint32_t end) const {
  if (nodeFrom_.empty()) return {0, 0};
  const auto from = [&](std::uint32_t position) {
    return nodeFrom_[std::min<std::size_t>((position + 1) / 2, nodeFrom_.size() - 1)];
  };
  const std::uint32_t first = from(begin);
  // The max turns an end that lies before begin into an empty range instead of a reversed one.
  return {first, std::max(first, from(end))};
}

// Accepts a position anywhere inside a statement, where nodeAt wants its start. Halving makes both
// bytes of a word give the same node.
std::optional<std::uint32_t> ControlFlow::nodeHolding(std::uint32_t position) const {
  if (position / 2 >= holding_.size() || holding_[position / 2] == Outside) return std::nullopt;
  return holding_[position / 2];
}

}  // namespace zolc::lint
