/*
 * Checks the rows of the statement table and the lookup that runs over it. Lookup by first match
 * works only if no row is hidden by an earlier one, so several tests walk the whole table for
 * keyword shape, order and reachability, while others compare chosen rows with literal values. The
 * search is also checked against a plain scan from the first row, on keywords cut short, run
 * together or mixed at random. The tests share no changing state and can run in any order.
 */
#include "statements/statement_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/texts_near_names.h"

namespace zolc {
namespace {

using R = StatementRoutine;

// The search order: byte order, except that a keyword stands before every
// keyword that begins it ("ELSE IF " before "ELSE ").
bool standsBefore(std::string_view earlier, std::string_view later) {
  // Plain byte order would put the shorter "ELSE " first, and a first-match search would then
  // never get to "ELSE IF ". Equal keywords also return true here, so a duplicate row is left for
  // the reachability test to catch.
  if (earlier.starts_with(later)) return true;
  if (later.starts_with(earlier)) return false;
  // A blank sorts below the letters, so "ELSE " comes before "ELSEIF " and "END WHILE " before
  // "ENDIF ".
  return earlier < later;
}

TEST(StatementTable, KeywordsEndWithOneBlankAndHaveNoOtherRuns) {
  for (const StatementEntry& entry : statementTable) {
    SCOPED_TRACE(std::string(entry.keyword));
    // The shortest keyword allowed is two letters and the blank, as in "IF ". The assertion stops
    // the test before front() and back() could be called on an empty view.
    ASSERT_GE(entry.keyword.size(), 3u);
    EXPECT_EQ(entry.keyword.back(), ' ');
    EXPECT_NE(entry.keyword.front(), ' ');
    // Together with the check of the last character, this leaves exactly one trailing blank;
    // single blanks inside, as in "GO TO ", stay legal.
    EXPECT_EQ(entry.keyword.find("  "), std::string_view::npos);
    for (char c : entry.keyword) EXPECT_TRUE(c == ' ' || (c >= 'A' && c <= 'Z')) << c;
  }
}

TEST(StatementTable, EveryKeywordIsReachableBySearch) {
  for (std::size_t i = 0; i < statementTable.size(); ++i) {
    for (std::size_t j = i + 1; j < statementTable.size(); ++j) {
      // A later row that begins with an earlier keyword could never be returned. Every pair is
      // tried, not just neighbours, and two equal keywords fail as well.
      EXPECT_FALSE(statementTable[j].keyword.starts_with(statementTable[i].keyword))
          << statementTable[j].keyword << " is hidden by " << statementTable[i].keyword;
    }
    // Compares addresses, so the search must return this very row and not another with equal
    // fields.
    EXPECT_EQ(findStatement(statementTable[i].keyword), &statementTable[i]) << statementTable[i].keyword;
  }
}

// The keyword search is the first row, in table order, whose keyword begins
// the text: every keyword, cut short, run on, or followed by other words, and
// random texts made of keywords' pieces.
TEST(StatementTable, SearchAgreesWithAScanFromTheFirstRow) {
  const auto scan = [](std::string_view text) -> const StatementEntry* {
    for (const StatementEntry& entry : statementTable) {
      if (text.starts_with(entry.keyword)) return &entry;
    }
    return nullptr;
  };
  // "END IF" lacks the trailing blank, so it misses "END IF " but still begins with "END " and
  // gives that row.
  std::vector<std::string> texts = {"", " ", "X = 1 ", "IF(A) THEN ", "GO  TO X", "END IF", "ELSE IF "};
  std::vector<std::string_view> keywords;
  for (const StatementEntry& entry : statementTable) {
    keywords.push_back(entry.keyword);
    const std::string keyword(entry.keyword);
    // The cut runs from the empty text up to the whole keyword; "ELSE IF " cut to five characters
    // becomes "ELSE ", which is a row of its own.
    for (std::size_t cut = 0; cut <= keyword.size(); ++cut) texts.push_back(keyword.substr(0, cut));
    for (const char* tail : {"X", "IF ", "FOR ", "TO X", "SUB ", "1 ", "(A) "}) {
      texts.push_back(keyword + tail);
      // Without the blank the tail joins the word: "ELSE " with "IF " gives "ELSEIF ", where the
      // line above gives "ELSE IF ". Both are keywords, with different rows.
      texts.push_back(keyword.substr(0, keyword.size() - 1) + tail);
    }
  }
  for (std::string& text : testing::textsNearNames(keywords, 40000, 11)) texts.push_back(std::move(text));
  // Two null results count as agreement, so texts that match nothing are tested too.
  for (const std::string& text : texts) ASSERT_EQ(findStatement(text), scan(text)) << '"' << text << '"';
}

TEST(StatementTable, RowsAreAlphabeticalApartFromPrefixRows) {
  // Neighbours are enough because the order is transitive.
  for (std::size_t i = 0; i + 1 < statementTable.size(); ++i) {
    EXPECT_TRUE(standsBefore(statementTable[i].keyword, statementTable[i + 1].keyword))
        << statementTable[i].keyword << " / " << statementTable[i + 1].keyword;
  }
}

// Indexes are positions in the whole table, so inserting or removing a row shifts the expected
// index of every spot row after it.
TEST(StatementTable, SpotRows) {
  struct Row {
    std::size_t index;
    std::string_view keyword;
    std::int16_t opcode;
    std::uint8_t argumentCount;
    bool variadic;
    StatementRoutine routine;
  };
  const std::vector<Row> rows = {
      {0, "ADJTIME ", 32, 1, false, R::ExpressionArguments},
      {5, "BOOLEAN ", 0, 1, true, R::Declaration},
      {18, "DATE ", -2, 1, true, R::Declaration},
      {20, "DEC ", 51, 1, false, R::VariableArguments},
      {29, "DOINTR ", 80, 10, false, R::ExpressionArguments},
      {32, "ELSE IF ", 11, 0, false, R::BlockEnd},
      {33, "ELSE ", 0, 0, false, R::BlockEnd},
      {34, "ELSEIF ", 11, 0, false, R::BlockEnd},
      {37, "END WHILE ", 0, 0, false, R::BlockEnd},
      {38, "END ", 1, 0, false, R::ExpressionArguments},
      {46, "FGET ", 20, 2, false, R::ResultVariableArguments},
      {48, "FOR ", 0, 0, false, R::CountedLoop},
      {50, "FPUT ", 21, 2, true, R::ExpressionArguments},
      {57, "GO SUB ", 41, 1, false, R::JumpToLabel},
      {63, "IF ", 11, 0, false, R::Conditional},
      {70, "INPUTSTR ", 34, 6, false, R::ResultVariableArguments},
      {74, "INTEGER ", -4, 1, true, R::Declaration},
      {80, "LET ", 8, 1, false, R::Assignment},
      {82, "MESSAGE ", 95, 9, false, R::ExpressionArguments},
      {86, "MPRINTLN ", 103, 0, true, R::ExpressionArguments},
      {99, "POP ", 62, 1, true, R::VariableArguments},
      {100, "PRINT ", 9, 1, true, R::ExpressionArguments},
      {101, "PRINTLN ", 10, 0, true, R::ExpressionArguments},
      {122, "STRING ", -7, 1, true, R::Declaration},
      {123, "TIME ", -8, 1, true, R::Declaration},
      {129, "WAIT ", 5, 0, false, R::ExpressionArguments},
      {131, "WHILE ", 11, 0, false, R::Conditional},
      {133, "WRUSYS ", 90, 0, false, R::ExpressionArguments},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.keyword));
    const StatementEntry& entry = statementTable.at(row.index);
    EXPECT_EQ(entry.keyword, row.keyword);
    EXPECT_EQ(entry.opcode, row.opcode);
    EXPECT_EQ(entry.argumentCount, row.argumentCount);
    EXPECT_EQ(entry.variadic, row.variadic);
    EXPECT_EQ(entry.routine, row.routine);
  }
}

TEST(StatementTable, SynonymsCompileIdentically) {
  const std::vector<std::pair<std::string_view, std::string_view>> synonyms = {
      {"DELETE ", "ERASE "}, {"POKE ", "POKEB "},   {"GOTO ", "GO TO "},
      {"GOSUB ", "GO SUB "}, {"WAITFOR ", "WAIT FOR "}, {"ELSEIF ", "ELSE IF "},
  };
  for (const auto& [first, second] : synonyms) {
    SCOPED_TRACE(std::string(first));
    const StatementEntry* a = findStatement(first);
    const StatementEntry* b = findStatement(second);
    // Both lookups must succeed before the rows are dereferenced below.
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->opcode, b->opcode);
    EXPECT_EQ(a->argumentCount, b->argumentCount);
    EXPECT_EQ(a->variadic, b->variadic);
    EXPECT_EQ(a->routine, b->routine);
  }
}

TEST(StatementTable, DeclarationsCarryMinusTheTypeCode) {
  // BOOLEAN has type code 0, so its opcode is 0, which "ELSE " and "FOR " carry too. The opcode
  // alone therefore does not mark a declaration; the routine does.
  const std::vector<std::pair<std::string_view, std::int16_t>> declarations = {
      {"BOOLEAN ", 0}, {"DATE ", -2}, {"INTEGER ", -4}, {"MONEY ", -5}, {"STRING ", -7}, {"TIME ", -8},
  };
  // Counting over the whole table makes a seventh declaration row fail until it is added to the
  // list above.
  int declarationRows = 0;
  for (const StatementEntry& entry : statementTable) {
    if (entry.routine == R::Declaration) ++declarationRows;
  }
  EXPECT_EQ(declarationRows, 6);
  for (const auto& [keyword, opcode] : declarations) {
    const StatementEntry* entry = findStatement(keyword);
    ASSERT_NE(entry, nullptr) << keyword;
    EXPECT_EQ(entry->routine, R::Declaration) << keyword;
    EXPECT_EQ(entry->opcode, opcode) << keyword;
    EXPECT_TRUE(entry->variadic) << keyword;
  }
}

// This entry is an object apart from the table's own "LET " row, so its values are checked
// separately; a change to one has to be made in the other.
TEST(StatementTable, ImplicitAssignmentEntry) {
  EXPECT_EQ(implicitAssignmentEntry.keyword, "LET ");
  EXPECT_EQ(implicitAssignmentEntry.opcode, 8);
  EXPECT_EQ(implicitAssignmentEntry.argumentCount, 1);
  EXPECT_FALSE(implicitAssignmentEntry.variadic);
  EXPECT_EQ(implicitAssignmentEntry.routine, R::Assignment);
}

TEST(StatementTable, FindStatementMatchesWholeKeywords) {
  struct Case {
    std::string_view text;
    std::string_view keyword;  // empty: no row matches
  };
  // The trailing blank is part of the match, so "PRINTX=1 " and "IF(A) THEN " find nothing, and
  // lower-case "print x " fails because the comparison is case-sensitive.
  const std::vector<Case> cases = {
      {"PRINT X ", "PRINT "},
      {"PRINTLN ", "PRINTLN "},
      {"PRINTX=1 ", ""},
      {"ELSE IF (A) THEN ", "ELSE IF "},
      {"ELSE ", "ELSE "},
      {"ELSEIF (A) THEN ", "ELSEIF "},
      {"WAIT FOR A,B,C ", "WAIT FOR "},
      {"WAIT ", "WAIT "},
      {"WAITFOR A,B,C ", "WAITFOR "},
      {"END ", "END "},
      {"END IF ", "END IF "},
      {"ENDIF ", "ENDIF "},
      {"END WHILE ", "END WHILE "},
      {"END FOR ", "END FOR "},
      {"IF(A) THEN ", ""},
      {"IF (A) THEN ", "IF "},
      {"GO TO X ", "GO TO "},
      {"GOTO X ", "GOTO "},
      {"print x ", ""},
      {"X=1 ", ""},
      {" ", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const StatementEntry* entry = findStatement(c.text);
    if (c.keyword.empty()) {
      EXPECT_EQ(entry, nullptr);
    } else {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->keyword, c.keyword);
    }
  }
  // Reaches the row by search, where the spot rows reach it by index.
  EXPECT_EQ(findStatement("END ")->opcode, 1);
}

TEST(StatementTable, KeywordWithoutBlankAndRoutineNames) {
  EXPECT_EQ(keywordWithoutBlank(statementTable[0]), "ADJTIME");
  // Only the last blank is dropped; the one between the words stays.
  EXPECT_EQ(keywordWithoutBlank(*findStatement("ELSE IF ")), "ELSE IF");
  // Lists all nine enumerators by hand, so a new one goes unchecked until it is added here.
  const std::vector<std::pair<StatementRoutine, std::string_view>> names = {
      {R::ExpressionArguments, "ExpressionArguments"},
      {R::ResultVariableArguments, "ResultVariableArguments"},
      {R::VariableArguments, "VariableArguments"},
      {R::Assignment, "Assignment"},
      {R::JumpToLabel, "JumpToLabel"},
      {R::Conditional, "Conditional"},
      {R::BlockEnd, "BlockEnd"},
      {R::CountedLoop, "CountedLoop"},
      {R::Declaration, "Declaration"},
  };
  for (const auto& [routine, name] : names) EXPECT_EQ(routineName(routine), name);
}

}  // namespace
}  // namespace zolc
