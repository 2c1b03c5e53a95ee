// The lints on short scripts: each finds its mistake where it is and stays
// quiet on the fixed form; the silencing comments silence what they name and
// nothing else, and never change the program.
#include "lint/script_lints.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/buffer_compile.h"
#include "lint/lint_catalog.h"
#include "lint/lint_directives.h"

namespace zolc::lint {
namespace {

// Compiles short scripts, runs the lints over the model and program that the compile gave, and
// compares the findings with expected lines. Nearly all the tests go through one path: linted()
// compiles and lints in one step, and the Linted it returns keeps the model beside the findings,
// because a finding holds a source span that only the model can turn into a line. Two tables feed
// parameterized suites, one checking a single lint per script and one checking everything that
// silencing comments leave. Plain tests cover the catalog, the choice of lints, input that cannot
// be linted and the compiled bytes. No test shares state with another, so they can run in any
// order.
struct Linted {
  // Filled by compileBuffer through a pointer, and still needed after linting to turn spans into
  // lines.
  ScriptModel model;
  // Its program is empty when the compile failed, so test it before dereferencing.
  BufferCompileResult compiled;
  // Stays empty when there was no program to lint.
  std::vector<LintFinding> findings;

  // The 1-based lines of the findings of one lint, in order.
  std::vector<int> linesOf(LintId lint) const {
    // Two findings on one line give that line twice: in "INTEGER A, B, C" with neither A nor B
    // read, the result is {1, 1}. Expected lists must repeat the line as well.
    std::vector<int> lines;
    for (const LintFinding& finding : findings) {
      // lineAt counts lines from 0 while the tables count from 1, so a finding in the first line
      // gives 0 + 1 = 1.
      if (finding.lint == lint) lines.push_back(static_cast<int>(model.lineAt(finding.span.begin)) + 1);
    }
    return lines;
  }
};

// Checks with EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and so
// work only in void functions. After a failed compile the function therefore goes on and returns a
// result without findings, but the calling test is already marked as failed.
Linted linted(std::string_view script, const LintSet& enabled = LintSet::all()) {
  Linted result;
  // The default Country() is also what lintScript takes when no country is passed, so the compile
  // and the lints agree on the upper-case table, as lintScript requires.
  result.compiled = compileBuffer("TEST.ZOS", script, Country(), false, &result.model);
  EXPECT_TRUE(result.compiled.program.has_value()) << script;
  EXPECT_TRUE(result.model.complete) << script;
  // The guard is needed because the EXPECT above does not stop the function, and dereferencing an
  // empty optional is undefined.
  if (result.compiled.program) result.findings = lintScript(script, result.model, *result.compiled.program, enabled);
  return result;
}

std::string describe(const Linted& result) {
  std::string text;
  for (const LintFinding& finding : result.findings) {
    text += std::string(lintKind(finding.lint).code) + " line " +
            std::to_string(result.model.lineAt(finding.span.begin) + 1) + ": " + finding.message + "\n";
  }
  return text;
}

// The example of each lint's page has the mistake; the fixed form has not.
TEST(LintPages, ExampleIsFoundAndFixedFormIsNot) {
  // Walks the catalog itself, so a lint added there is tested without a change here. Its example
  // and its fixed form must both compile, because linted() expects a program and a complete model.
  for (const LintKind& kind : lintCatalog()) {
    // All lints share this one test. The trace adds the lint's name to each failure in the pass,
    // including those raised inside linted().
    SCOPED_TRACE(kind.name);
    const Linted example = linted(kind.example);
    // Only the lint's own findings count. All lints run, so an example may set off others too
    // without failing here.
    EXPECT_FALSE(example.linesOf(kind.id).empty()) << describe(example);
    const Linted fixed = linted(kind.fixed);
    // The fixed form has to be free of this lint alone; findings of other lints are allowed.
    EXPECT_TRUE(fixed.linesOf(kind.id).empty()) << describe(fixed);
  }
}

// Checks the rules that lookups by id, name and code rest on. A new row must stand at the place
// its id's value gives, since row i is compared with id i.
TEST(LintCatalog, RowsAreInTheOrderOfTheirIdsWithUniqueCodesAndNames) {
  const auto catalog = lintCatalog();
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(catalog[i].id), i);
    EXPECT_EQ(catalog[i].code.size(), 4u);
    EXPECT_EQ(catalog[i].code[0], 'L');
    // A lookup that finds nothing compares unequal to the id, so a missing name shows as an
    // ordinary failure.
    EXPECT_EQ(findLint(catalog[i].name), catalog[i].id);
    EXPECT_EQ(findLint(catalog[i].code), catalog[i].id);
    // Comparing only with earlier rows meets each pair once: row 2 is checked against rows 0 and
    // 1, row 1 against row 0.
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_NE(catalog[i].code, catalog[j].code);
      EXPECT_NE(catalog[i].name, catalog[j].name);
    }
  }
  // Letter case does not matter in either spelling, the name or the code.
  EXPECT_EQ(findLint("UNUSED-LABEL"), LintId::UnusedLabel);
  EXPECT_EQ(findLint("l105"), LintId::UnusedLabel);
  // The beginning of a name is not enough: "unused" starts "unused-label" but must find nothing.
  EXPECT_FALSE(findLint("unused"));
}

struct LintCase {
  // Becomes part of the test's name, so gtest needs it unique within the table and made of
  // letters, digits and underscores.
  const char* title;
  // The only lint whose findings are compared; the script may set off others.
  LintId lint;
  const char* script;
  std::vector<int> lines;  // where the lint reports, 1-based; empty: quiet
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of LintCase.
// Without it a failure would print the raw bytes of the struct instead of the title.
void PrintTo(const LintCase& c, std::ostream* out) { *out << c.title; }

class LintCases : public ::testing::TestWithParam<LintCase> {};

// Compares the whole ordered list, so a missed finding, an extra one and one on the wrong line all
// fail.
TEST_P(LintCases, ReportsExactlyOnTheseLines) {
  const LintCase& c = GetParam();
  const Linted result = linted(c.script);
  EXPECT_EQ(result.linesOf(c.lint), c.lines) << describe(result);
}

const LintCase Cases[] = {
    // Routines entered without GOSUB.
    {"fall_into_routine", LintId::FallIntoSubroutine, "GOSUB R\nPRINTLN 1\n:R\nPRINTLN 2\nRETURN\n", {3}},
    {"routine_after_end", LintId::FallIntoSubroutine, "GOSUB R\nEND\n:R\nRETURN\n", {}},
    {"routine_after_goto", LintId::FallIntoSubroutine, "GOSUB R\nGOTO X\n:R\nRETURN\n:X\nEND\n", {}},
    {"routine_at_start", LintId::FallIntoSubroutine, ":R\nPRINTLN 1\nIF (U_SEC > 1) GOSUB R\nRETURN\n", {1}},
    {"routine_after_if_branch", LintId::FallIntoSubroutine,
     "GOSUB R\nIF (U_SEC > 1) THEN\nEND\nENDIF\n:R\nRETURN\n", {5}},
    {"goto_label_is_not_a_routine", LintId::FallIntoSubroutine, "GOTO R\n:R\nPRINTLN 1\nEND\n", {}},
    {"after_unreached_code", LintId::FallIntoSubroutine, "GOSUB R\nEND\nPRINTLN 1\n:R\nRETURN\n", {}},
    {"only_the_called_of_two_labels", LintId::FallIntoSubroutine,
     "GOSUB R\nIF (U_SEC > 1) GOTO L\nPRINTLN 1\n:L\n:R\nPRINTLN 2\nRETURN\n", {5}},

    // RETURN without GOSUB.
    {"return_in_main", LintId::ReturnWithoutGosub, "PRINTLN 1\nRETURN\n", {2}},
    {"return_in_routine", LintId::ReturnWithoutGosub, "GOSUB R\nEND\n:R\nRETURN\n", {}},
    {"return_fallen_into", LintId::ReturnWithoutGosub, "GOSUB R\n:R\nPRINTLN 1\nRETURN\n", {4}},
    {"single_line_return", LintId::ReturnWithoutGosub, "IF (U_SEC > 1) RETURN\nEND\n", {1}},
    {"return_reached_by_goto", LintId::ReturnWithoutGosub, "GOTO R\nEND\n:R\nRETURN\n", {4}},

    // Unreachable statements: one finding per run, up to a label jumped to.
    {"after_goto", LintId::UnreachableCode, "GOTO X\nPRINTLN 1\nPRINTLN 2\n:X\nPRINTLN 3\nEND\n", {2}},
    {"after_end", LintId::UnreachableCode, "END\nPRINTLN 1\n", {2}},
    {"after_stop_and_bye", LintId::UnreachableCode,
     "IF (U_SEC > 1) GOTO A\nSTOP\nPRINTLN 1\n:A\nBYE\nPRINTLN 2\n", {3, 6}},
    {"after_goodbye_and_hangup", LintId::UnreachableCode,
     "IF (U_SEC > 1) GOTO A\nGOODBYE\nPRINTLN 1\n:A\nHANGUP\nPRINTLN 2\n", {3, 6}},
    {"after_return", LintId::UnreachableCode, "GOSUB R\nEND\n:R\nRETURN\nPRINTLN 1\n", {5}},
    {"label_only_unreached_jumps", LintId::UnreachableCode, "END\nGOTO X\n:X\nPRINTLN 1\n", {2}},
    {"closing_end_after_goodbye", LintId::UnreachableCode, "PRINTLN 1\nGOODBYE\nEND\n", {}},
    {"goto_in_if_branch_then_else", LintId::UnreachableCode,
     "IF (U_SEC > 1) THEN\nGOTO X\nELSE\nPRINTLN 1\nENDIF\n:X\nEND\n", {}},
    {"goto_ends_while_body", LintId::UnreachableCode,
     "WHILE (U_SEC > 1) DO\nPRINTLN 1\nGOTO X\nENDWHILE\n:X\nEND\n", {}},
    {"single_line_goto", LintId::UnreachableCode, "IF (U_SEC > 1) GOTO X\nPRINTLN 1\n:X\nEND\n", {}},
    {"reached_through_gosub", LintId::UnreachableCode, "GOSUB R\nEND\n:R\nPRINTLN 1\nRETURN\n", {}},

    // Jumps into blocks.
    {"into_for_body", LintId::JumpIntoBlock, "INTEGER I\nGOTO IN\nFOR I = 1 TO 3\n:IN\nPRINTLN I\nNEXT\nEND\n", {2}},
    {"into_while_body", LintId::JumpIntoBlock,
     "GOSUB IN\nWHILE (U_SEC > 1) DO\n:IN\nPRINTLN 1\nENDWHILE\nEND\n", {1}},
    {"into_other_if_branch", LintId::JumpIntoBlock,
     "IF (U_SEC > 1) THEN\nGOTO B\nELSE\n:B\nPRINTLN 1\nENDIF\nEND\n", {2}},
    {"out_of_block", LintId::JumpIntoBlock, "WHILE (U_SEC > 1) DO\nGOTO OUT\nENDWHILE\n:OUT\nEND\n", {}},
    {"within_block", LintId::JumpIntoBlock, "WHILE (U_SEC > 1) DO\n:TOP\nIF (U_SEC > 2) GOTO TOP\nENDWHILE\nEND\n", {}},
    {"to_label_before_block", LintId::JumpIntoBlock, ":TOP\nWHILE (U_SEC > 1) DO\nGOTO TOP\nENDWHILE\nEND\n", {}},

    // Labels nothing jumps to.
    {"label_never_named", LintId::UnusedLabel, ":A\nPRINTLN 1\nEND\n", {1}},
    {"label_named", LintId::UnusedLabel, "GOTO A\n:A\nEND\n", {}},
    {"label_named_from_dead_code", LintId::UnusedLabel, "END\nGOTO A\n:A\nPRINTLN 1\n", {3}},
    {"routine_label", LintId::UnusedLabel, "GOSUB R\nEND\n:R\nRETURN\n", {}},

    // Variables never read.
    {"declared_only", LintId::UnreadVariable, "INTEGER A\nEND\n", {1}},
    {"set_never_read", LintId::UnreadVariable, "INTEGER A\nA = 1\nEND\n", {1}},
    {"read", LintId::UnreadVariable, "INTEGER A\nA = 1\nPRINTLN A\nEND\n", {}},
    {"statement_argument_reads", LintId::UnreadVariable, "STRING S\nINPUT \"?\", S\nEND\n", {}},
    {"for_counter", LintId::UnreadVariable, "INTEGER I\nFOR I = 1 TO 3\nPRINTLN \"*\"\nNEXT\nEND\n", {}},
    {"address_taken", LintId::UnreadVariable, "INTEGER A, S, O\nVARSEG A, S\nVAROFF A, O\nPRINTLN S, O\nEND\n", {}},
    {"named_by_poke", LintId::UnreadVariable, "INTEGER A\nA = 1\nPOKEB A, 2\nEND\n", {}},
    {"two_of_three", LintId::UnreadVariable, "INTEGER A, B, C\nB = 1\nPRINTLN C\nEND\n", {1, 1}},
    {"predeclared_never_reported", LintId::UnreadVariable, "U_CITY = \"X\"\nEND\n", {}},

    // Variables never set.
    {"read_never_set", LintId::UnsetVariable, "STRING S\nPRINTLN S\nEND\n", {1}},
    {"set_by_for", LintId::UnsetVariable, "INTEGER I\nFOR I = 1 TO 2\nPRINTLN I\nNEXT\nEND\n", {}},
    {"set_by_argument", LintId::UnsetVariable, "STRING S\nTOKENIZE \"A B\"\nGETTOKEN S\nPRINTLN S\nEND\n", {}},
    {"element_set", LintId::UnsetVariable, "INTEGER A(3)\nA(1) = 2\nPRINTLN A(1)\nEND\n", {}},
    {"through_address", LintId::UnsetVariable, "INTEGER A, P\nVARADDR A, P\nPRINTLN A, P\nEND\n", {}},

    // Read on some path before any set.
    {"set_on_one_branch", LintId::ReadBeforeSet, "INTEGER A\nIF (U_SEC > 1) A = 1\nPRINTLN A\nEND\n", {3}},
    {"set_on_both_branches", LintId::ReadBeforeSet,
     "INTEGER A\nIF (U_SEC > 1) THEN\nA = 1\nELSE\nA = 2\nENDIF\nPRINTLN A\nEND\n", {}},
    {"read_in_own_assignment", LintId::ReadBeforeSet, "INTEGER A\nA = A + 1\nPRINTLN A\nEND\n", {2}},
    {"set_in_loop_read_later_in_it", LintId::ReadBeforeSet,
     "INTEGER A, I\nFOR I = 1 TO 3\nIF (I > 1) PRINTLN A\nA = I\nNEXT\nEND\n", {3}},
    {"set_in_routine", LintId::ReadBeforeSet, "INTEGER A\nGOSUB SET\nPRINTLN A\nEND\n:SET\nA = 1\nRETURN\n", {}},
    {"routine_sets_another", LintId::ReadBeforeSet,
     "INTEGER A, B\nGOSUB SET\nPRINTLN A\nEND\n:SET\nB = A\nA = 1\nPRINTLN B\nRETURN\n", {6}},
    {"past_routine_that_sets_nothing", LintId::ReadBeforeSet,
     "INTEGER A\nGOSUB R\nA = A + 1\nPRINTLN A\nEND\n:R\nPRINTLN 1\nRETURN\n", {3}},
    {"for_sets_its_variable_first", LintId::ReadBeforeSet, "INTEGER I\nFOR I = 1 TO I + 3\nNEXT\nEND\n", {}},
    {"reported_once", LintId::ReadBeforeSet, "INTEGER A\nIF (U_SEC > 1) A = 1\nPRINTLN A\nPRINTLN A\nEND\n", {3}},
    {"input_sets", LintId::ReadBeforeSet, "STRING S\nINPUT \"?\", S\nPRINTLN S\nEND\n", {}},

    // Spellings the compiler takes for one name.
    {"blank_inside_variable", LintId::NameSpelling, "INTEGER MYCOUNT\nMY COUNT = 1\nPRINTLN MYCOUNT\nEND\n", {2}},
    {"letter_case_only", LintId::NameSpelling, "INTEGER MyCount\nMYCOUNT = 1\nPRINTLN mycount\nEND\n", {}},
    {"past_32_characters", LintId::NameSpelling,
     "INTEGER ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456\nABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 = 1\n"
     "PRINTLN ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456\nEND\n",
     {2}},
    {"label_spelt_with_blank", LintId::NameSpelling, "GOTO MY LABEL\n:MYLABEL\nEND\n", {2}},
    {"each_spelling_once", LintId::NameSpelling, "INTEGER AB\nA B = 1\nA B = 2\nPRINTLN AB\nEND\n", {2}},

    // FOR steps of 0.
    {"step_zero", LintId::ZeroForStep, "INTEGER I\nFOR I = 1 TO 3 STEP 0\nNEXT\nEND\n", {2}},
    {"step_one", LintId::ZeroForStep, "INTEGER I\nFOR I = 1 TO 3 STEP 1\nNEXT\nEND\n", {}},
    {"no_step", LintId::ZeroForStep, "INTEGER I\nFOR I = 1 TO 3\nNEXT\nEND\n", {}},
    {"step_variable", LintId::ZeroForStep, "INTEGER I, S\nS = 0\nFOR I = 1 TO 3 STEP S\nNEXT\nEND\n", {}},
    {"step_false", LintId::ZeroForStep, "INTEGER I\nFOR I = 1 TO 3 STEP FALSE\nNEXT\nEND\n", {2}},

    // FOR variables set in the loop.
    {"assigned_in_body", LintId::ForVariableSet, "INTEGER I\nFOR I = 1 TO 9\nI = I * 2\nNEXT\nEND\n", {3}},
    {"nested_for_reuses", LintId::ForVariableSet,
     "INTEGER I\nFOR I = 1 TO 3\nFOR I = 1 TO 2\nNEXT\nNEXT\nEND\n", {3}},
    {"nested_for_reuses_with_next_variables", LintId::ForVariableSet,
     "INTEGER I\nFOR I = 1 TO 3\nFOR I = 1 TO 2\nNEXT I\nNEXT I\nEND\n", {3}},
    {"next_names_its_variable", LintId::ForVariableSet, "INTEGER I\nFOR I = 1 TO 3\nPRINTLN I\nNEXT I\nEND\n", {}},
    {"read_in_body", LintId::ForVariableSet, "INTEGER I, J\nFOR I = 1 TO 3\nJ = I\nNEXT\nPRINTLN J\nEND\n", {}},
    {"set_after_loop", LintId::ForVariableSet, "INTEGER I\nFOR I = 1 TO 3\nNEXT\nI = 0\nEND\n", {}},

    // Conditions that never change.
    {"if_constant", LintId::ConstantCondition, "IF (1 = 2) THEN\nPRINTLN 1\nENDIF\nEND\n", {1}},
    {"elseif_constant", LintId::ConstantCondition,
     "IF (U_SEC > 1) THEN\nPRINTLN 1\nELSEIF (FALSE) THEN\nPRINTLN 2\nENDIF\nEND\n", {3}},
    {"single_line_if_constant", LintId::ConstantCondition, "IF (TRUE) PRINTLN 1\nEND\n", {1}},
    {"variable_condition", LintId::ConstantCondition, "IF (U_SEC > 1) PRINTLN 1\nEND\n", {}},
    {"function_condition", LintId::ConstantCondition, "IF (RANDOM(3) = 1) PRINTLN 1\nEND\n", {}},
    {"while_true_with_goto_out", LintId::ConstantCondition,
     "WHILE (TRUE) DO\nIF (U_SEC > 1) GOTO OUT\nENDWHILE\n:OUT\nEND\n", {}},
    {"while_true_with_return", LintId::ConstantCondition,
     "GOSUB R\nEND\n:R\nWHILE (TRUE) DO\nIF (U_SEC > 1) RETURN\nENDWHILE\n", {}},
    {"while_true_without_exit", LintId::ConstantCondition, "WHILE (TRUE) DO\nPRINTLN 1\nENDWHILE\nEND\n", {1}},
    {"while_false", LintId::ConstantCondition, "WHILE (FALSE) DO\nGOTO OUT\nENDWHILE\n:OUT\nEND\n", {1}},
};

// The lambda names each test after its title, as in
// Lints/LintCases.ReportsExactlyOnTheseLines/after_goto, so that one row can be run with a filter.
INSTANTIATE_TEST_SUITE_P(Lints, LintCases, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<LintCase>& info) { return std::string(info.param.title); });

TEST(LintSelection, RunsOnlyTheLintsAsked) {
  // Holds two mistakes, A that is never used and a PRINTLN that is never reached, so a lint
  // running unasked would show.
  const char* script = "INTEGER A\nGOTO X\nPRINTLN 1\n:X\nEND\n";
  // A new LintSet is empty, so the single set() below turns on exactly one lint.
  LintSet onlyUnreachable;
  onlyUnreachable.set(LintId::UnreachableCode, true);
  const Linted some = linted(script, onlyUnreachable);
  // ASSERT, because the next line indexes the first finding and must not run on an empty list.
  ASSERT_EQ(some.findings.size(), 1u) << describe(some);
  EXPECT_EQ(some.findings[0].lint, LintId::UnreachableCode);
  EXPECT_TRUE(linted(script, LintSet::none()).findings.empty());
  // ReadBeforeSet belongs to the -Wextra group only. LintGroup::All is the -Wall set and not the
  // same as LintSet::all(), which linted() uses by default.
  EXPECT_TRUE(LintSet::group(LintGroup::Extra).contains(LintId::ReadBeforeSet));
  EXPECT_FALSE(LintSet::group(LintGroup::All).contains(LintId::ReadBeforeSet));
}

TEST(LintInput, IncompleteModelOrUndecodableProgramGivesNothing) {
  const char* script = "GOTO X\nPRINTLN 1\n:X\nEND\n";
  Linted result = linted(script);
  // Shows that the untouched input does give findings; otherwise the empty result expected below
  // would prove nothing.
  ASSERT_FALSE(result.findings.empty());
  // Works on a copy, because the second half of the test needs the model still marked complete.
  ScriptModel incomplete = result.model;
  incomplete.complete = false;
  // The script and program are the ones that just gave findings, so the cleared flag alone must
  // silence the lints.
  EXPECT_TRUE(lintScript(script, incomplete, *result.compiled.program).empty());
  // A truncated program: the lints that need the code say nothing, the others still speak.
  std::vector<std::uint8_t> cut(result.compiled.program->begin(), result.compiled.program->begin() + 60);
  // The row "none" of Directives expects L103 for this same script with its whole program, so its
  // absence here comes from the cut. An empty list passes too.
  for (const LintFinding& finding : lintScript(script, result.model, cut)) {
    EXPECT_NE(finding.lint, LintId::UnreachableCode);
  }
}

// Silencing comments.
struct DirectiveCase {
  // Becomes part of the test's name, under the same limits as the title of a LintCase.
  const char* title;
  const char* script;
  // Covers every lint, unlike the lines of a LintCase, so each script must be free of mistakes
  // that its row does not list.
  std::vector<std::string> left;  // "CODE:LINE" of each finding that stays
};

void PrintTo(const DirectiveCase& c, std::ostream* out) { *out << c.title; }

class DirectiveCases : public ::testing::TestWithParam<DirectiveCase> {};

// Compares all that is left, in order, the L100 findings about the comments themselves included. A
// comment that silences too much fails as surely as one that silences too little.
TEST_P(DirectiveCases, SilenceWhatTheyNameOnly) {
  const DirectiveCase& c = GetParam();
  const Linted result = linted(c.script);
  std::vector<std::string> left;
  for (const LintFinding& finding : result.findings) {
    // Gives the form used in the table: a finding of L103 in the second line becomes "L103:2".
    left.push_back(std::string(lintKind(finding.lint).code) + ":" +
                   std::to_string(result.model.lineAt(finding.span.begin) + 1));
  }
  EXPECT_EQ(left, c.left) << describe(result);
}

const DirectiveCase Directives[] = {
    {"none", "GOTO X\nPRINTLN 1\n:X\nEND\n", {"L103:2"}},
    {"by_name", "GOTO X\n' zolc: disable=unreachable-code\nPRINTLN 1\n:X\nEND\n", {}},
    {"by_code_with_semicolon", "GOTO X\n; zolc: disable=l103\nPRINTLN 1\n:X\nEND\n", {}},
    {"skips_blank_and_comment_lines", "GOTO X\n' zolc: disable=unreachable-code\n\n' why\nPRINTLN 1\n:X\nEND\n", {}},
    {"other_lint_named", "GOTO X\n' zolc: disable=unused-label\nPRINTLN 1\n:X\nEND\n", {"L103:3"}},
    {"only_the_next_line", "INTEGER A, B\n' zolc: disable=unread-variable\nINTEGER C\nEND\n", {"L106:1", "L106:1"}},
    {"list_with_reason", "' zolc: disable=unread-variable , L109 because\nINTEGER AB\nA B = 1\nEND\n", {"L109:3"}},
    {"trailing_comment_silences_next_line", "GOTO X ' zolc: disable=unreachable-code\nPRINTLN 1\n:X\nEND\n", {}},
    {"unknown_name", "' zolc: disable=unreachable-cod\nGOTO X\nPRINTLN 1\n:X\nEND\n", {"L100:1", "L103:3"}},
    {"unknown_form", "' zolc: enable=unused-label\nEND\n", {"L100:1"}},
    {"whole_file", "' zolc: disable-file=unreachable-code, unused-label\nGOTO X\nPRINTLN 1\n:X\n:Y\nEND\n", {}},
    {"whole_file_below_a_statement", "GOTO X\n' zolc: disable-file=unreachable-code\nPRINTLN 1\n:X\nEND\n",
     {"L100:2", "L103:3"}},
    {"missing_name", "' zolc: disable=\nEND\n", {"L100:1"}},
    {"nothing_follows", "END\n' zolc: disable=unused-label\n", {"L100:2"}},
    {"ordinary_comment", "' zolc disables nothing here\nEND\n", {}},
};

// The prefix can be the same as for LintCases because the suite's name is part of the full test
// name; titles need to be unique only within their own table.
INSTANTIATE_TEST_SUITE_P(Lints, DirectiveCases, ::testing::ValuesIn(Directives),
                         [](const ::testing::TestParamInfo<DirectiveCase>& info) { return std::string(info.param.title); });

TEST(LintDirectives, NeverChangeTheProgram) {
  const std::string plain = "INTEGER A\nGOTO X\nPRINTLN A\n:X\nEND\n";
  // Mixes a comment for the whole file, one behind a statement and one naming an unknown lint, so
  // even a comment that the lints would report must leave the program alone.
  const std::string silenced =
      "' zolc: disable-file=unread-variable\nINTEGER A ; zolc: disable=L103\nGOTO X\n' zolc: disable=nonsense\n"
      "PRINTLN A\n:X\nEND\n";
  // Both compiles use one file name, so the comments are what differs between the inputs. No model
  // is asked for and no lint runs: this is about the compile alone.
  const BufferCompileResult a = compileBuffer("A.ZOS", plain);
  const BufferCompileResult b = compileBuffer("A.ZOS", silenced);
  // Must stop the test on failure, since both programs are dereferenced next.
  ASSERT_TRUE(a.program && b.program);
  EXPECT_EQ(*a.program, *b.program);
  EXPECT_EQ(a.exitCode, b.exitCode);
}

TEST(LintDirectives, SilencingCommentNamesTheLint) {
  // The text uses the lint's name and not its code, in the same form that the rows of Directives
  // show being understood.
  EXPECT_EQ(silencingComment(LintId::UnusedLabel), "' zolc: disable=unused-label");
}

}  // namespace
}  // namespace zolc::lint
