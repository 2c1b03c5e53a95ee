// What every lint reads, gathered once per script: the model, the source,
// the decoded program and its control flow, and the lookups between them
// that several lints share. Internal to the lint library.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/country.h"
#include "context/script_model.h"
#include "lint/control_flow.h"
#include "lint/script_lints.h"
#include "program/program_reader.h"
#include "statements/statement_table.h"

namespace zolc::lint {

// What the lints need to know of a statement's keyword, worked out once per
// row of the statement table rather than compared for every name.
enum class StatementClass : std::uint8_t {
  Other,
  For,
  While,
  IfOrElseIf,      // IF, ELSEIF, ELSE IF: with WHILE the statements that have a condition
  End,             // END
  EndsRoutine,     // STOP, RETURN, GOODBYE, BYE, HANGUP: END's company in ending what runs
  ThroughAddress,  // VARADDR, VARSEG, VAROFF, POKE and its widths, DOINTR
};

class LintContext {
 public:
  LintContext(std::string_view source, const ScriptModel& model, const program::ProgramImage& image,
              const ControlFlow& flow, const Country& country, std::vector<LintFinding>& findings);

  std::string_view source;
  const ScriptModel& model;
  const program::ProgramImage& image;
  const ControlFlow& flow;
  const Country& country;  // as the script was compiled

  // The source bytes of a span (empty when the span lies outside the source).
  std::string_view text(SourceSpan span) const;
  void report(LintId lint, SourceSpan span, std::string message, std::vector<RelatedPlace> related = {});

  // The class of the statement-table row the statement compiled by (Other
  // for assignments without LET and labels).
  StatementClass statementClass(std::uint32_t statement) const {
    if (statement >= model.statements.size()) return StatementClass::Other;
    const ModelStatement& s = model.statements[statement];
    if (s.form != StatementForm::Keyword || s.row < 0 || static_cast<std::size_t>(s.row) >= classOfRow_.size()) {
      return StatementClass::Other;
    }
    return classOfRow_[static_cast<std::size_t>(s.row)];
  }
  // The names that stand in the statement, as indexes into model.names.
  std::span<const std::uint32_t> namesOf(std::uint32_t statement) const;
  // The statement's pieces, as indexes into model.pieces.
  std::pair<std::uint32_t, std::uint32_t> piecesOf(std::uint32_t statement) const;
  // The statement the name stands in.
  std::uint32_t statementOfName(std::uint32_t name) const { return model.names[name].statement; }
  // The statement of a label's first definition.
  std::uint32_t labelStatement(std::uint32_t label) const;
  // Nodes reached from the start along every edge.
  const std::vector<bool>& reached() const { return reached_; }
  // Whether any node of the statement's own code is reached.
  bool statementReached(std::uint32_t statement) const;
  // Whether a script's jump (an entry of model.jumps) is a GOSUB.
  bool jumpIsCall(const ModelJump& jump) const;

 private:
  std::vector<LintFinding>& findings_;
  std::array<StatementClass, StatementCount> classOfRow_{};
  std::vector<std::uint32_t> firstName_;  // statement's names are [firstName_[s], firstName_[s + 1]) of nameOrder_
  std::vector<std::uint32_t> nameOrder_;
  std::vector<bool> reached_;
};

// The pieces one after another, made in one allocation: a script can give
// tens of thousands of findings.
std::string joined(std::initializer_list<std::string_view> pieces);

// The lints of each family; each reports only what enabled holds.
void controlFlowLints(LintContext& context, const LintSet& enabled);
void variableLints(LintContext& context, const LintSet& enabled);
void statementLints(LintContext& context, const LintSet& enabled);

}  // namespace zolc::lint
