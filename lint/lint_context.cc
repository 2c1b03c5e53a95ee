/*
 * Gathers what the lints look up again and again, so that a question about one statement costs an
 * index or a short scan. The constructor makes the passes over the whole script: it groups the
 * names by statement, marks the flow nodes reached from the start and classifies the rows of the
 * statement table. The queries then read those tables together with the model and the flow, which
 * are held by reference and must outlive the context unchanged.
 */
#include "lint/lint_context.h"

#include <algorithm>
#include <array>

#include "context/statement_opcodes.h"
#include "statements/statement_table.h"

namespace zolc::lint {

namespace {

// The keywords are compared whole, with the blank that ends them in the statement table; without
// that blank no row would match and each would fall to Other.
StatementClass classOf(std::string_view keyword) {
  if (keyword == "FOR ") return StatementClass::For;
  if (keyword == "WHILE ") return StatementClass::While;
  if (keyword == "END ") return StatementClass::End;
  if (keyword == "IF " || keyword == "ELSEIF " || keyword == "ELSE IF ") return StatementClass::IfOrElseIf;
  for (const std::string_view ending : {"STOP ", "RETURN ", "GOODBYE ", "BYE ", "HANGUP "}) {
    if (keyword == ending) return StatementClass::EndsRoutine;
  }
  for (const std::string_view address : {"VARADDR ", "VARSEG ", "VAROFF ", "POKE ", "POKEB ", "POKEW ", "POKEDW ", "DOINTR "}) {
    if (keyword == address) return StatementClass::ThroughAddress;
  }
  return StatementClass::Other;
}

}  // namespace

LintContext::LintContext(std::string_view sourceBytes, const ScriptModel& scriptModel,
                         const program::ProgramImage& programImage, const ControlFlow& controlFlow,
                         const Country& countrySettings, std::vector<LintFinding>& findings)
    : source(sourceBytes),
      model(scriptModel),
      image(programImage),
      flow(controlFlow),
      country(countrySettings),
      findings_(findings) {
  // The names of each statement, grouped by a counting sort: one pass to count, one to place.
  const std::size_t statementCount = model.statements.size();
  // Counts go one slot above their statement, so the running sum turns them into starting places.
  // Statements with 2, 0 and 3 names give 0, 2, 0, 3 and then 0, 2, 2, 5: the second has the empty
  // range [2, 2).
  firstName_.assign(statementCount + 1, 0);
  for (const ModelName& name : model.names) {
    if (name.statement < statementCount) ++firstName_[name.statement + 1];
  }
  for (std::size_t s = 0; s < statementCount; ++s) firstName_[s + 1] += firstName_[s];
  nameOrder_.resize(firstName_[statementCount]);
  // Placing advances these positions, so it works on a copy and firstName_ keeps the starts. Names
  // are placed in ascending order, which keeps each statement's names in the model's order.
  std::vector<std::uint32_t> placed = firstName_;  // the next free place of each statement
  for (std::uint32_t n = 0; n < model.names.size(); ++n) {
    const std::uint32_t statement = model.names[n].statement;
    if (statement < statementCount) nameOrder_[placed[statement]++] = n;
  }
  reached_ = flow.reachedFromStart([](const FlowEdge&) { return true; });
  for (std::size_t row = 0; row < StatementCount; ++row) classOfRow_[row] = classOf(statementTable[row].keyword);
}

std::string_view LintContext::text(SourceSpan span) const {
  // Both tests come before substr, which throws when its start lies past the end of the source.
  if (span.begin > span.end || span.end > source.size()) return {};
  return source.substr(span.begin, span.size());
}

void LintContext::report(LintId lint, SourceSpan span, std::string message, std::vector<RelatedPlace> related) {
  findings_.push_back(LintFinding{lint, span, std::move(message), std::move(related)});
}


std::string joined(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view piece : pieces) text.append(piece);
  return text;
}

std::span<const std::uint32_t> LintContext::namesOf(std::uint32_t statement) const {
  // The table has one entry more than there are statements, so the last statement also finds its
  // end there.
  if (statement + 1 >= firstName_.size()) return {};
  return std::span<const std::uint32_t>(nameOrder_).subspan(firstName_[statement],
                                                            firstName_[statement + 1] - firstName_[statement]);
}

std::pair<std::uint32_t, std::uint32_t> LintContext::piecesOf(std::uint32_t statement) const {
  const ModelStatement& s = model.statements[statement];
  const auto size = static_cast<std::uint32_t>(model.pieces.size());
  const std::uint32_t first = std::min(s.firstPiece, size);
  // The sum is made in 64 bits so that it cannot wrap before it is clamped. With 10 pieces, a
  // first of 8 and a count of 5 give {8, 10}.
  return {first, static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{first} + s.pieceCount, size))};
}

std::uint32_t LintContext::labelStatement(std::uint32_t label) const {
  const std::uint32_t definition = model.labels[label].definition;
  // A label without a usable definition gives NoModelIndex, which callers must test before using
  // it as an index.
  if (definition >= model.names.size()) return NoModelIndex;
  return model.names[definition].statement;
}

bool LintContext::statementReached(std::uint32_t statement) const {
  const ModelStatement& s = model.statements[statement];
  const auto [first, last] = flow.nodesIn(s.codeBegin, s.codeEnd);
  for (std::uint32_t node = first; node < last; ++node) {
    if (reached_[node]) return true;
  }
  return false;
}

bool LintContext::jumpIsCall(const ModelJump& jump) const {
  // The jump is known by its target word, so the instruction holding that word tells whether it is
  // a GOSUB; without such a node the answer is no.
  const std::optional<std::uint32_t> node = flow.nodeHolding(jump.targetWord);
  return node && flow.opcode(*node) == GosubOpcode;
}

}  // namespace zolc::lint
