/*
 * Keeps the fixed table that describes the lints and answers lookups in it. Each row joins a
 * lint's id to its code, name, group and severity, to texts on what it finds, why that matters and
 * when to ignore it, and to two sample scripts, one that shows the finding and one without it. The
 * table is built at compile time and never written to, so the lookups share no changing state and
 * may be called in any order. An id is turned into its row by indexing, while text is turned into
 * an id by a search that compares names and codes without regard to letter case.
 */
#include "lint/lint_catalog.h"

#include <algorithm>

namespace zolc::lint {

namespace {

// In the order of LintId; the codes never change once given.
constexpr LintKind Catalog[] = {
    {LintId::Directive, "L100", "lint-directive", LintGroup::All, LintSeverity::Warning,
     "A silencing comment (`' zolc: disable=...`) names a lint that does not exist, or stands where it "
     "has no effect.",
     "A misspelt name silences nothing, so the warning it was meant for comes back, or a real one stays "
     "hidden under a directive that was believed to work. `disable-file=` counts only above the first "
     "statement.",
     "' zolc: disable=unreachable-cod\nGOTO DONE\nPRINTLN \"never shown\"\n:DONE\nEND\n",
     "' zolc: disable=unreachable-code\nGOTO DONE\nPRINTLN \"never shown\"\n:DONE\nEND\n",
     "Never: every name the directive takes is listed on this page."},
    {LintId::FallIntoSubroutine, "L101", "fall-into-subroutine", LintGroup::All, LintSeverity::Warning,
     "Control falls into a label that a `GOSUB` calls: the routine is entered without `GOSUB`.",
     "The routine runs once more than intended, and its `RETURN` then finds no `GOSUB` to return to, "
     "which ends the script with a run-time error. Usually an `END` or a `GOTO` is missing before the "
     "routine.",
     "GOSUB GREET\nPRINTLN \"Bye\"\n:GREET\nPRINTLN \"Hello\"\nRETURN\n",
     "GOSUB GREET\nPRINTLN \"Bye\"\nEND\n:GREET\nPRINTLN \"Hello\"\nRETURN\n",
     "A label that is both a routine and the next step of the main program on purpose. Give the two "
     "uses two labels, or silence the line of the label."},
    {LintId::ReturnWithoutGosub, "L102", "return-without-gosub", LintGroup::All, LintSeverity::Warning,
     "A `RETURN` can be reached from the start of the script without passing any `GOSUB`.",
     "`RETURN` goes back to the statement after the latest `GOSUB`; with none, the script stops with a "
     "run-time error.",
     "PRINTLN \"Hello\"\nRETURN\n",
     "PRINTLN \"Hello\"\nEND\n",
     "The path the lint found cannot be taken at run time (a condition that is always true there). Every "
     "`GOSUB` on the way counts, even one whose routine does not lead back here."},
    {LintId::UnreachableCode, "L103", "unreachable-code", LintGroup::All, LintSeverity::Warning,
     "Statements that nothing can reach: they follow `GOTO`, `END`, `STOP`, `RETURN`, `GOODBYE`, `BYE` or "
     "`HANGUP` and no jump leads to them.",
     "Code that never runs is usually code that was meant to run: a label is missing or misplaced, or a "
     "jump goes to the wrong place.",
     "PRINTLN \"Hello\"\nGOTO DONE\nPRINTLN \"never shown\"\n:DONE\nEND\n",
     "PRINTLN \"Hello\"\nPRINTLN \"shown\"\nEND\n",
     "Code kept on purpose for later. A lone `END` after a statement that already ends the script is "
     "not reported."},
    {LintId::JumpIntoBlock, "L104", "jump-into-block", LintGroup::All, LintSeverity::Warning,
     "A `GOTO` or `GOSUB` leads into a `WHILE` or `FOR` body or into a branch of an `IF` from outside it.",
     "The jump skips the statement that opens the block: a `FOR` variable is never given its start, a "
     "`WHILE` condition is not tested on the way in, and the block's end then jumps back or onwards as if "
     "the block had been entered normally.",
     "INTEGER I\nI = 1\nGOTO INSIDE\nFOR I = 1 TO 3\n:INSIDE\n  PRINTLN I\nNEXT\nEND\n",
     "INTEGER I\nFOR I = 1 TO 3\n  PRINTLN I\nNEXT\nEND\n",
     "Hand-made loops that are entered in the middle on purpose. Jumps out of a block are not reported."},
    {LintId::UnusedLabel, "L105", "unused-label", LintGroup::All, LintSeverity::Information,
     "A label that no jump reaches: nothing names it, or only code that never runs does, so control only "
     "ever falls into it.",
     "A label nobody jumps to is often the other half of a jump that names a label with a similar name, "
     "or a routine that is never called.",
     ":START\nPRINTLN \"Hello\"\nEND\n",
     "PRINTLN \"Hello\"\nEND\n",
     "Labels kept as headings or for later. Silence them, or write the heading as a comment."},
    {LintId::UnreadVariable, "L106", "unread-variable", LintGroup::All, LintSeverity::Information,
     "A variable the script declares is never read: it is set and never used, or not used at all.",
     "The value computed for it goes nowhere; often another variable is used where this one was meant. "
     "Statement arguments that name a variable (`INPUT`, `TOKENIZE`, `POP`, ...) count as a read and a set.",
     "INTEGER COUNT\nCOUNT = 5\nPRINTLN \"Done\"\nEND\n",
     "INTEGER COUNT\nCOUNT = 5\nPRINTLN \"Done: \", COUNT\nEND\n",
     "Variables whose address is taken (`VARADDR`, `VARSEG`, `VAROFF`) or that `POKE` or `DOINTR` name "
     "are never reported: the host may use them through their address. The predeclared `U_` variables "
     "are never reported either."},
    {LintId::UnsetVariable, "L107", "unset-variable", LintGroup::All, LintSeverity::Warning,
     "A variable the script declares is read but never set, by assignment, by a `FOR` or by a statement "
     "argument that names it.",
     "It always holds its type's default (0, an empty text, FALSE): usually an assignment is missing, or "
     "it sets a variable of another name.",
     "STRING NAME\nPRINTLN \"Hello, \", NAME\nEND\n",
     "STRING NAME\nNAME = U_NAME()\nPRINTLN \"Hello, \", NAME\nEND\n",
     "A variable kept at its default on purpose: declare a constant value instead, or silence the "
     "declaration. Variables reached through their address are never reported."},
    {LintId::ReadBeforeSet, "L108", "read-before-set", LintGroup::Extra, LintSeverity::Warning,
     "A variable is read where some path from the start of the script has not set it yet (only with "
     "`-Wextra`).",
     "On that path it still holds its type's default. Each variable is reported once, at the first such "
     "read found.",
     "INTEGER TOTAL\nIF (U_SEC > 50) TOTAL = 10\nPRINTLN TOTAL\nEND\n",
     "INTEGER TOTAL\nTOTAL = 0\nIF (U_SEC > 50) TOTAL = 10\nPRINTLN TOTAL\nEND\n",
     "Code that relies on the default on purpose, and paths that cannot be taken at run time (the lint "
     "does not evaluate conditions). A `GOSUB` is taken to set every variable that some routine sets."},
    {LintId::NameSpelling, "L109", "name-spelling", LintGroup::All, LintSeverity::Warning,
     "Two spellings of a variable or label that the compiler takes for the same name, although they "
     "differ in more than letter case: blanks inside the name, or characters past the 32 that count.",
     "The compiler drops the blanks of a name and keeps only its first 32 characters, so `MY COUNT` is "
     "`MYCOUNT`, and two long names that agree in their first 32 characters are one variable: a name "
     "meant to be a different one silently is not.",
     "INTEGER MYCOUNT\nMY COUNT = 1\nPRINTLN MYCOUNT\nEND\n",
     "INTEGER MYCOUNT\nMYCOUNT = 1\nPRINTLN MYCOUNT\nEND\n",
     "A script that spells names with blanks on purpose: spell them the same way everywhere."},
    {LintId::ZeroForStep, "L110", "zero-for-step", LintGroup::All, LintSeverity::Warning,
     "A `FOR` whose `STEP` is the constant 0.",
     "The loop variable never moves, so the loop runs for ever (or not at all when the start is past "
     "the limit).",
     "INTEGER I\nFOR I = 1 TO 10 STEP 0\n  PRINTLN I\nNEXT\nEND\n",
     "INTEGER I\nFOR I = 1 TO 10 STEP 1\n  PRINTLN I\nNEXT\nEND\n",
     "None known: a loop that waits for ever is clearer as `WHILE (TRUE)`."},
    {LintId::ForVariableSet, "L111", "for-variable-set", LintGroup::All, LintSeverity::Warning,
     "A statement inside a `FOR` loop sets the loop's own variable.",
     "The `NEXT` adds the step to whatever the body left, so the loop runs a different number of times "
     "than its `FOR` line says, or never ends. A nested `FOR` that reuses the variable is the usual "
     "case.",
     "INTEGER I\nFOR I = 1 TO 10\n  PRINTLN I\n  I = I * 2\nNEXT\nEND\n",
     "INTEGER I, J\nFOR I = 1 TO 10\n  J = I * 2\n  PRINTLN J\nNEXT\nEND\n",
     "A body that moves the variable on purpose to skip or end early; a `WHILE` loop says so more "
     "plainly."},
    {LintId::ConstantCondition, "L112", "constant-condition", LintGroup::All, LintSeverity::Warning,
     "The condition of an `IF`, `ELSEIF` or `WHILE` names no variable and calls no function, so it is "
     "the same every time.",
     "One branch always runs and the other never does, or the loop never ends: usually debugging code "
     "left in, or a variable missing from the condition. `WHILE (TRUE)` with a way out of the loop "
     "(a jump out of it, `RETURN`, `END`, ...) is the usual endless loop and is not reported.",
     "IF (TRUE) THEN\n  PRINTLN \"Debugging\"\nENDIF\nEND\n",
     "BOOLEAN VERBOSE\nVERBOSE = U_EXPERT\nIF (VERBOSE) THEN\n  PRINTLN \"Debugging\"\nENDIF\nEND\n",
     "A switch kept in the code on purpose: a BOOLEAN variable set once says what it is for."},
};

// lintKind uses an id as an index, so the table needs a row for every id up to the last. The 13
// rows, L100 to L112, match ConstantCondition only while its value is 12; a row added or dropped
// alone stops the build. The check compares counts, so the order of the rows is kept by hand. A
// lint added after ConstantCondition must take its place in this expression, or an id without a
// row would pass and index beyond the table.
static_assert(std::size(Catalog) == static_cast<std::size_t>(LintId::ConstantCondition) + 1,
              "one row for each lint, in the order of LintId");

// Letters are folded for ASCII only and without the locale, so a match does not depend on the
// user's settings. Other characters must agree exactly: "Unused-Label" equals "unused-label", but
// "unused_label" does not.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
  // Giving the ends of both ranges makes std::equal compare the lengths too. With only the start
  // of b it would read past a shorter b, and would accept a longer one that merely begins with a:
  // "L10" against "L101" is false here.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The arithmetic is done in int, hence the cast back to char: 'G' is 71, and 71 - 65 + 97
    // gives 103, which is 'g'. Digits, hyphens and bytes outside ASCII fall outside the range and
    // pass unchanged, also where char is signed and such bytes are negative.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // Both sides are folded because the catalog itself mixes cases: codes begin with a capital L
    // while names are in small letters.
    return lower(x) == lower(y);
  });
}

}  // namespace

// The span refers to the table itself and carries its length, so loops over it follow the table as
// it grows. It stays valid for the whole run of the program, and no row is copied.
std::span<const LintKind> lintCatalog() { return Catalog; }

// Takes constant time and has no bounds check: the id must be one that has a row, and a number
// cast to LintId has to be checked beforehand. The reference stays valid as long as the program
// runs.
const LintKind& lintKind(LintId id) { return Catalog[static_cast<std::size_t>(id)]; }

// Accepts either spelling of a lint, so "l103" and "Unreachable-Code" both give UnreachableCode.
// The text must be one whole name or code: blanks around it are not trimmed and a list is not
// split, so the caller does that first.
std::optional<LintId> findLint(std::string_view text) {
  // A linear search is enough for 13 rows. The first match wins, which is harmless while every
  // name and code is distinct; a new row that repeated one could not be found by that text.
  for (const LintKind& kind : Catalog) {
    // The id comes from the row rather than from its position, so this search would stay right
    // even if the rows were reordered, unlike lintKind.
    if (equalIgnoringCase(kind.name, text) || equalIgnoringCase(kind.code, text)) return kind.id;
  }
  // Misspelt text such as "unreachable-cod" ends here, and so does empty text, since no row has an
  // empty name or code. The empty optional keeps a failed search apart from Directive, the first
  // id in the table, which a plain zero could be taken for.
  return std::nullopt;
}

}  // namespace zolc::lint
