// The statement table. The keyword search takes the first row whose keyword
// begins the text, so every keyword that begins with another row's keyword
// stands before that row ("ELSE IF " before "ELSE ", "WAIT FOR " before "WAIT ").
#include "statements/statement_table.h"

#include "context/fixed_name_index.h"
#include "context/statement_opcodes.h"

namespace zolc {

namespace {
using R = StatementRoutine;
}  // namespace

// Each keyword carries its closing blank, and a normalised text ends in one, so a match is a match
// of whole words: "WAIT " is found for a bare WAIT, and "INPUT " does not begin "INPUTCC ", so
// such rows need no order between them. Spellings of one statement have rows of their own with the
// same values, as DELETE and ERASE with 30. StatementCount must equal the number of rows: more do
// not compile, and fewer leave empty rows at the end. The table is constexpr because KeywordIndex
// takes it as a template argument.
constexpr std::array<StatementEntry, StatementCount> statementTable = {{
    {"ADJTIME ", 32, 1, false, R::ExpressionArguments},
    {"ANSIPOS ", 86, 2, false, R::ExpressionArguments},
    {"BACKUP ", 87, 1, false, R::ExpressionArguments},
    {"BEEP ", 60, 0, false, R::ExpressionArguments},
    {"BLT ", 67, 1, false, R::ExpressionArguments},
    {"BOOLEAN ", 0, 1, true, R::Declaration},
    {"BROADCAST ", 72, 3, false, R::ExpressionArguments},
    {"BYE ", 70, 0, false, R::ExpressionArguments},
    {"CALL ", 64, 1, false, R::ExpressionArguments},
    {"CDCHKOFF ", 47, 0, false, R::ExpressionArguments},
    {"CDCHKON ", 46, 0, false, R::ExpressionArguments},
    {"CHAT ", 99, 0, false, R::ExpressionArguments},
    {"CLOSECAP ", 94, 0, false, R::ExpressionArguments},
    {"CLREOL ", 3, 0, false, R::ExpressionArguments},
    {"CLS ", 2, 0, false, R::ExpressionArguments},
    {"COLOR ", 6, 1, false, R::ExpressionArguments},
    {"CONFFLAG ", 12, 2, false, R::ExpressionArguments},
    {"CONFUNFLAG ", 13, 2, false, R::ExpressionArguments},
    {"DATE ", -2, 1, true, R::Declaration},
    {"DBGLEVEL ", 107, 1, false, R::ExpressionArguments},
    {"DEC ", 51, 1, false, R::VariableArguments},
    {"DEFCOLOR ", 29, 0, false, R::ExpressionArguments},
    {"DELAY ", 48, 1, false, R::ExpressionArguments},
    {"DELETE ", 30, 1, false, R::ExpressionArguments},
    {"DELUSER ", 31, 0, false, R::ExpressionArguments},
    {"DIR ", 68, 1, false, R::ExpressionArguments},
    {"DISPFILE ", 14, 2, false, R::ExpressionArguments},
    {"DISPSTR ", 77, 1, false, R::ExpressionArguments},
    {"DISPTEXT ", 57, 2, false, R::ExpressionArguments},
    {"DOINTR ", 80, 10, false, R::ExpressionArguments},
    {"DTROFF ", 45, 0, false, R::ExpressionArguments},
    {"DTRON ", 44, 0, false, R::ExpressionArguments},
    {"ELSE IF ", ConditionalJumpOpcode, 0, false, R::BlockEnd},
    {"ELSE ", 0, 0, false, R::BlockEnd},
    {"ELSEIF ", ConditionalJumpOpcode, 0, false, R::BlockEnd},
    {"END FOR ", 0, 0, false, R::BlockEnd},
    {"END IF ", 0, 0, false, R::BlockEnd},
    {"END WHILE ", 0, 0, false, R::BlockEnd},
    {"END ", EndOpcode, 0, false, R::ExpressionArguments},
    {"ENDFOR ", 0, 0, false, R::BlockEnd},
    {"ENDIF ", 0, 0, false, R::BlockEnd},
    {"ENDWHILE ", 0, 0, false, R::BlockEnd},
    {"ERASE ", 30, 1, false, R::ExpressionArguments},
    {"FAPPEND ", 18, 4, false, R::ExpressionArguments},
    {"FCLOSE ", 19, 1, false, R::ExpressionArguments},
    {"FCREATE ", 16, 4, false, R::ExpressionArguments},
    {"FGET ", 20, 2, false, R::ResultVariableArguments},
    {"FOPEN ", 17, 4, false, R::ExpressionArguments},
    {"FOR ", 0, 0, false, R::CountedLoop},
    {"FORWARD ", 88, 1, false, R::ExpressionArguments},
    {"FPUT ", 21, 2, true, R::ExpressionArguments},
    {"FPUTLN ", 22, 1, true, R::ExpressionArguments},
    {"FPUTPAD ", 25, 3, false, R::ExpressionArguments},
    {"FRESHLINE ", 89, 0, false, R::ExpressionArguments},
    {"FREWIND ", 105, 1, false, R::ExpressionArguments},
    {"GETTOKEN ", 55, 1, false, R::VariableArguments},
    {"GETUSER ", 27, 0, false, R::ExpressionArguments},
    {"GO SUB ", GosubOpcode, 1, false, R::JumpToLabel},
    {"GO TO ", JumpOpcode, 1, false, R::JumpToLabel},
    {"GOODBYE ", 71, 0, false, R::ExpressionArguments},
    {"GOSUB ", GosubOpcode, 1, false, R::JumpToLabel},
    {"GOTO ", JumpOpcode, 1, false, R::JumpToLabel},
    {"HANGUP ", 26, 0, false, R::ExpressionArguments},
    {"IF ", ConditionalJumpOpcode, 0, false, R::Conditional},
    {"INC ", 50, 1, false, R::VariableArguments},
    {"INPUT ", 15, 2, false, R::ResultVariableArguments},
    {"INPUTCC ", 38, 3, false, R::ResultVariableArguments},
    {"INPUTDATE ", 39, 3, false, R::ResultVariableArguments},
    {"INPUTINT ", 37, 3, false, R::ResultVariableArguments},
    {"INPUTMONEY ", 36, 3, false, R::ResultVariableArguments},
    {"INPUTSTR ", 34, 6, false, R::ResultVariableArguments},
    {"INPUTTEXT ", 59, 4, false, R::ResultVariableArguments},
    {"INPUTTIME ", 40, 3, false, R::ResultVariableArguments},
    {"INPUTYN ", 35, 3, false, R::ResultVariableArguments},
    {"INTEGER ", -4, 1, true, R::Declaration},
    {"JOIN ", 65, 1, false, R::ExpressionArguments},
    {"KBDCHKOFF ", 75, 0, false, R::ExpressionArguments},
    {"KBDCHKON ", 74, 0, false, R::ExpressionArguments},
    {"KBDFILE ", 69, 1, false, R::ExpressionArguments},
    {"KBDSTUFF ", 63, 1, false, R::ExpressionArguments},
    {"LET ", AssignmentOpcode, 1, false, R::Assignment},
    {"LOG ", 33, 2, false, R::ExpressionArguments},
    {"MESSAGE ", 95, 9, false, R::ExpressionArguments},
    {"MONEY ", -5, 1, true, R::Declaration},
    {"MORE ", 4, 0, false, R::ExpressionArguments},
    {"MPRINT ", 102, 1, true, R::ExpressionArguments},
    {"MPRINTLN ", 103, 0, true, R::ExpressionArguments},
    {"NEWLINE ", 52, 0, false, R::ExpressionArguments},
    {"NEWLINES ", 53, 1, false, R::ExpressionArguments},
    {"NEWPWD ", 92, 2, false, R::ResultVariableArguments},
    {"NEXT ", 0, 0, false, R::BlockEnd},
    {"OPENCAP ", 93, 2, false, R::ResultVariableArguments},
    {"OPTEXT ", 76, 1, false, R::ExpressionArguments},
    {"PAGEOFF ", 111, 0, false, R::ExpressionArguments},
    {"PAGEON ", 110, 0, false, R::ExpressionArguments},
    {"POKE ", 83, 2, false, R::ExpressionArguments},
    {"POKEB ", 83, 2, false, R::ExpressionArguments},
    {"POKEDW ", 106, 2, false, R::ExpressionArguments},
    {"POKEW ", 84, 2, false, R::ExpressionArguments},
    {"POP ", 62, 1, true, R::VariableArguments},
    {"PRINT ", 9, 1, true, R::ExpressionArguments},
    {"PRINTLN ", 10, 0, true, R::ExpressionArguments},
    {"PROMPTSTR ", 43, 5, false, R::ResultVariableArguments},
    {"PUSH ", 61, 1, true, R::ExpressionArguments},
    {"PUTUSER ", 28, 0, false, R::ExpressionArguments},
    {"QUEST ", 66, 1, false, R::ExpressionArguments},
    {"RDUNET ", 78, 1, false, R::ExpressionArguments},
    {"RDUSYS ", 91, 0, false, R::ExpressionArguments},
    {"RENAME ", 104, 2, false, R::ExpressionArguments},
    {"RESETDISP ", 23, 0, false, R::ExpressionArguments},
    {"RESTSCRN ", 97, 0, false, R::ExpressionArguments},
    {"RETURN ", 42, 0, false, R::ExpressionArguments},
    {"SAVESCRN ", 96, 0, false, R::ExpressionArguments},
    {"SENDMODEM ", 49, 1, false, R::ExpressionArguments},
    {"SHELL ", 56, 4, false, R::ResultVariableArguments},
    {"SHOWOFF ", 109, 0, false, R::ExpressionArguments},
    {"SHOWON ", 108, 0, false, R::ExpressionArguments},
    {"SOUND ", 98, 1, false, R::ExpressionArguments},
    {"SPRINT ", 100, 1, true, R::ExpressionArguments},
    {"SPRINTLN ", 101, 0, true, R::ExpressionArguments},
    {"STARTDISP ", 24, 1, false, R::ExpressionArguments},
    {"STOP ", 58, 0, false, R::ExpressionArguments},
    {"STRING ", -7, 1, true, R::Declaration},
    {"TIME ", -8, 1, true, R::Declaration},
    {"TOKENIZE ", 54, 1, false, R::ExpressionArguments},
    {"VARADDR ", 85, 2, false, R::VariableArguments},
    {"VAROFF ", 82, 2, false, R::VariableArguments},
    {"VARSEG ", 81, 2, false, R::VariableArguments},
    {"WAIT FOR ", 73, 3, false, R::ResultVariableArguments},
    {"WAIT ", 5, 0, false, R::ExpressionArguments},
    {"WAITFOR ", 73, 3, false, R::ResultVariableArguments},
    {"WHILE ", ConditionalJumpOpcode, 0, false, R::Conditional},
    {"WRUNET ", 79, 6, false, R::ExpressionArguments},
    {"WRUSYS ", 90, 0, false, R::ExpressionArguments},
}};

// The entry kindOf gives to a text without a keyword, such as "X = 1 ". Its values repeat the LET
// row, so both forms reach the same routine with the same opcode, and a change to one must be made
// to the other. It is an object of its own because its address tells the forms apart: here the
// whole text is the rest and no keyword is cut, and a recorded model marks the statement as an
// implicit assignment. Not being a row, it has no row number; the recording code looks up "LET "
// to get one.
constexpr StatementEntry implicitAssignmentEntry = {"LET ", AssignmentOpcode, 1, false, StatementRoutine::Assignment};

namespace {

// A keyword that begins a text has the text's first word, up to its first
// blank, as its own first word: that word alone picks the few rows to try.
using KeywordIndex = FixedNameIndex<statementTable, &StatementEntry::keyword, 0, StatementCount, ' '>;

}  // namespace

// The text must be normalised first: the keywords are in upper case with single blanks, and the
// closing blank is what lets a keyword match at the end. For "END IF " the first word END picks
// the END rows, and "END IF " is met before "END ". For "PRINTX=1 " the first word is PRINTX=1,
// which no row has, so the result is null and the caller takes the text for an assignment.
const StatementEntry* findStatement(std::string_view text) {
  // Negative when no row matches; 0 is a row like the others, ADJTIME, so the test below must let
  // it through.
  const int row = KeywordIndex::firstRowBeginning(text);
  // The pointer is to the row itself, not to a copy: the recorder's row number is got by
  // subtracting the table's start from it.
  return row >= 0 ? &statementTable[static_cast<std::size_t>(row)] : nullptr;
}

// The keyword as it is written in a source: "GO TO " gives "GO TO", as only the last blank goes.
// The result is a view of the entry's own characters, so nothing is copied.
std::string_view keywordWithoutBlank(const StatementEntry& entry) {
  std::string_view keyword = entry.keyword;
  // remove_suffix on an empty view is undefined; ends_with is false for one, so an empty keyword
  // passes through.
  if (keyword.ends_with(' ')) keyword.remove_suffix(1);
  return keyword;
}

// The names are those of the enumerators, for messages such as those of the test that compares the
// compile routines pair by pair. The views are of string literals and stay valid throughout the
// program.
std::string_view routineName(StatementRoutine routine) {
  // With no default case, a compiler that warns about unhandled enumerators can point out a new
  // routine that has no name yet.
  switch (routine) {
    case StatementRoutine::ExpressionArguments: return "ExpressionArguments";
    case StatementRoutine::ResultVariableArguments: return "ResultVariableArguments";
    case StatementRoutine::VariableArguments: return "VariableArguments";
    case StatementRoutine::Assignment: return "Assignment";
    case StatementRoutine::JumpToLabel: return "JumpToLabel";
    case StatementRoutine::Conditional: return "Conditional";
    case StatementRoutine::BlockEnd: return "BlockEnd";
    case StatementRoutine::CountedLoop: return "CountedLoop";
    case StatementRoutine::Declaration: return "Declaration";
  }
  // Reached only by a value that is none of the cases above; the result is then an empty name.
  // compileRoutineOf treats such a value differently and falls back to ExpressionArguments.
  return {};
}

}  // namespace zolc
