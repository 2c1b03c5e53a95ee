// The expression table: the functions in ascending byte order, then the
// operators, each block closed by a terminator row.
// Two-character operators stand before the one-character operators that begin
// them, and the two-operand "+" and "-" before their one-operand rows, because
// findRow takes the first row that may stand at the place.
#include "expressions/expression_table.h"

#include <cstdint>

#include "context/fixed_name_index.h"
#include "expressions/character_classes.h"

namespace zolc {

namespace {
constexpr ExpressionRow Terminator = {"", 0, 0, false, -1};
}  // namespace

constexpr std::array<ExpressionRow, ExpressionRowCount> expressionTable = {{
    {"ABORT(", -31, 8, false, 0},  // 0
    {"ABS(", -137, 8, false, 1},  // 1
    {"AND(", -128, 8, false, 2},  // 2
    {"ANSION(", -122, 8, false, 0},  // 3
    {"ASC(", -29, 8, false, 1},  // 4
    {"B2W(", -111, 8, false, 2},  // 5
    {"CALLID(", -92, 8, false, 0},  // 6
    {"CALLNUM(", -152, 8, false, 0},  // 7
    {"CARRIER(", -118, 8, false, 0},  // 8
    {"CCTYPE(", -125, 8, false, 1},  // 9
    {"CDON(", -120, 8, false, 0},  // 10
    {"CHR(", -28, 8, false, 1},  // 11
    {"CURCOLOR(", -143, 8, false, 0},  // 12
    {"CURCONF(", -72, 8, false, 0},  // 13
    {"CURSEC(", -87, 8, false, 0},  // 14
    {"DATE(", -36, 8, false, 0},  // 15
    {"DAY(", -51, 8, false, 1},  // 16
    {"DBGLEVEL(", -158, 8, false, 0},  // 17
    {"DEFCOLOR(", -136, 8, false, 0},  // 18
    {"DOW(", -52, 8, false, 1},  // 19
    {"EXIST(", -115, 8, false, 1},  // 20
    {"FERR(", -27, 8, false, 1},  // 21
    {"FILEINF(", -140, 8, false, 2},  // 22
    {"FMTCC(", -124, 8, false, 1},  // 23
    {"GETENV(", -91, 8, false, 1},  // 24
    {"GETTOKEN(", -88, 8, false, 0},  // 25
    {"GETX(", -126, 8, false, 0},  // 26
    {"GETY(", -127, 8, false, 0},  // 27
    {"GRAFMODE(", -138, 8, false, 0},  // 28
    {"HELPPATH(", -148, 8, false, 0},  // 29
    {"HOUR(", -53, 8, false, 1},  // 30
    {"I2S(", -116, 8, false, 2},  // 31
    {"INKEY(", -63, 8, false, 0},  // 32
    {"INSTR(", -30, 8, false, 2},  // 33
    {"KINKEY(", -144, 8, false, 0},  // 34
    {"KORDAT(", -73, 8, false, 0},  // 35
    {"KORNODE(", -79, 8, false, 0},  // 36
    {"LANGEXT(", -121, 8, false, 0},  // 37
    {"LEFT(", -24, 8, false, 2},  // 38
    {"LEN(", -20, 8, false, 1},  // 39
    {"LOGGEDON(", -151, 8, false, 0},  // 40
    {"LOWER(", -21, 8, false, 1},  // 41
    {"LTRIM(", -32, 8, false, 2},  // 42
    {"MASK_ALNUM(", -68, 8, false, 0},  // 43
    {"MASK_ALPHA(", -66, 8, false, 0},  // 44
    {"MASK_ASCII(", -71, 8, false, 0},  // 45
    {"MASK_FILE(", -69, 8, false, 0},  // 46
    {"MASK_NUM(", -67, 8, false, 0},  // 47
    {"MASK_PATH(", -70, 8, false, 0},  // 48
    {"MASK_PWD(", -65, 8, false, 0},  // 49
    {"MAXNODE(", -146, 8, false, 0},  // 50
    {"MGETBYTE(", -153, 8, false, 0},  // 51
    {"MID(", -23, 8, false, 3},  // 52
    {"MIN(", -54, 8, false, 1},  // 53
    {"MINKEY(", -145, 8, false, 0},  // 54
    {"MINLEFT(", -89, 8, false, 0},  // 55
    {"MINON(", -90, 8, false, 0},  // 56
    {"MKADDR(", -114, 8, false, 2},  // 57
    {"MKDATE(", -142, 8, false, 3},  // 58
    {"MODEM(", -150, 8, false, 0},  // 59
    {"MONTH(", -50, 8, false, 1},  // 60
    {"NOCHAR(", -58, 8, false, 0},  // 61
    {"NOT(", -131, 8, false, 1},  // 62
    {"ONLOCAL(", -82, 8, false, 0},  // 63
    {"OR(", -129, 8, false, 2},  // 64
    {"PAGESTAT(", -161, 8, false, 0},  // 65
    {"PEEK(", -112, 8, false, 1},  // 66
    {"PEEKB(", -112, 8, false, 1},  // 67
    {"PEEKDW(", -157, 8, false, 1},  // 68
    {"PEEKW(", -113, 8, false, 1},  // 69
    {"PSA(", -139, 8, false, 1},  // 70
    {"RANDOM(", -35, 8, false, 1},  // 71
    {"READLINE(", -80, 8, false, 2},  // 72
    {"REGAH(", -94, 8, false, 0},  // 73
    {"REGAL(", -93, 8, false, 0},  // 74
    {"REGAX(", -101, 8, false, 0},  // 75
    {"REGBH(", -96, 8, false, 0},  // 76
    {"REGBL(", -95, 8, false, 0},  // 77
    {"REGBX(", -102, 8, false, 0},  // 78
    {"REGCF(", -108, 8, false, 0},  // 79
    {"REGCH(", -98, 8, false, 0},  // 80
    {"REGCL(", -97, 8, false, 0},  // 81
    {"REGCX(", -103, 8, false, 0},  // 82
    {"REGDH(", -100, 8, false, 0},  // 83
    {"REGDI(", -106, 8, false, 0},  // 84
    {"REGDL(", -99, 8, false, 0},  // 85
    {"REGDS(", -109, 8, false, 0},  // 86
    {"REGDX(", -104, 8, false, 0},  // 87
    {"REGES(", -110, 8, false, 0},  // 88
    {"REGF(", -107, 8, false, 0},  // 89
    {"REGSI(", -105, 8, false, 0},  // 90
    {"REPLACE(", -61, 8, false, 3},  // 91
    {"RIGHT(", -25, 8, false, 2},  // 92
    {"RTRIM(", -33, 8, false, 2},  // 93
    {"S2I(", -117, 8, false, 2},  // 94
    {"SCRTEXT(", -159, 8, false, 4},  // 95
    {"SEC(", -55, 8, false, 1},  // 96
    {"SHOWSTAT(", -160, 8, false, 0},  // 97
    {"SLPATH(", -147, 8, false, 0},  // 98
    {"SPACE(", -26, 8, false, 1},  // 99
    {"STRING(", -64, 8, false, 1},  // 100
    {"STRIP(", -62, 8, false, 2},  // 101
    {"STRIPATX(", -60, 8, false, 1},  // 102
    {"SYSOPSEC(", -81, 8, false, 0},  // 103
    {"TEMPPATH(", -149, 8, false, 0},  // 104
    {"TIME(", -37, 8, false, 0},  // 105
    {"TIMEAP(", -56, 8, false, 1},  // 106
    {"TOKCOUNT(", -154, 8, false, 0},  // 107
    {"TOKENSTR(", -119, 8, false, 0},  // 108
    {"TRIM(", -34, 8, false, 2},  // 109
    {"UN_CITY(", -85, 8, false, 0},  // 110
    {"UN_NAME(", -84, 8, false, 0},  // 111
    {"UN_OPER(", -86, 8, false, 0},  // 112
    {"UN_STAT(", -83, 8, false, 0},  // 113
    {"UPPER(", -22, 8, false, 1},  // 114
    {"U_BDL(", -47, 8, false, 0},  // 115
    {"U_BDLDAY(", -45, 8, false, 0},  // 116
    {"U_BUL(", -48, 8, false, 0},  // 117
    {"U_FDL(", -44, 8, false, 0},  // 118
    {"U_FUL(", -43, 8, false, 0},  // 119
    {"U_INCONF(", -156, 8, false, 2},  // 120
    {"U_LDATE(", -39, 8, false, 0},  // 121
    {"U_LDIR(", -41, 8, false, 0},  // 122
    {"U_LOGONS(", -42, 8, false, 0},  // 123
    {"U_LTIME(", -40, 8, false, 0},  // 124
    {"U_MSGRD(", -77, 8, false, 0},  // 125
    {"U_MSGWR(", -78, 8, false, 0},  // 126
    {"U_NAME(", -38, 8, false, 0},  // 127
    {"U_PWDHIST(", -132, 8, false, 1},  // 128
    {"U_PWDLC(", -133, 8, false, 0},  // 129
    {"U_PWDTC(", -134, 8, false, 0},  // 130
    {"U_RECNUM(", -155, 8, false, 1},  // 131
    {"U_STAT(", -135, 8, false, 1},  // 132
    {"U_TIMEON(", -46, 8, false, 0},  // 133
    {"VALCC(", -123, 8, false, 1},  // 134
    {"VALDATE(", -75, 8, false, 1},  // 135
    {"VALTIME(", -76, 8, false, 1},  // 136
    {"VER(", -57, 8, false, 0},  // 137
    {"XOR(", -130, 8, false, 2},  // 138
    {"YEAR(", -49, 8, false, 1},  // 139
    {"YESCHAR(", -59, 8, false, 0},  // 140
    {"ZOXNAME(", -141, 8, false, 0},  // 141
    {"ZOXPATH(", -74, 8, false, 0},  // 142
    Terminator,  // 143
    {"==", -10, 4, true, -1},  // 144
    {"!=", -11, 4, true, -1},  // 145
    {"<>", -11, 4, true, -1},  // 146
    {"><", -11, 4, true, -1},  // 147
    {"<=", -13, 4, true, -1},  // 148
    {"=<", -13, 4, true, -1},  // 149
    {">=", -15, 4, true, -1},  // 150
    {"=>", -15, 4, true, -1},  // 151
    {"&&", -17, 2, true, -1},  // 152
    {"||", -18, 1, true, -1},  // 153
    {")", -1, 9, true, -1},  // 154
    {"^", -4, 7, true, -1},  // 155
    {"*", -5, 6, true, -1},  // 156
    {"/", -6, 6, true, -1},  // 157
    {"%", -7, 6, true, -1},  // 158
    {"+", -8, 5, true, -1},  // 159 two operands
    {"+", -2, 8, false, -1},  // 160 one operand
    {"-", -9, 5, true, -1},  // 161 two operands
    {"-", -3, 8, false, -1},  // 162 one operand
    {"=", -10, 4, true, -1},  // 163
    {"<", -12, 4, true, -1},  // 164
    {">", -14, 4, true, -1},  // 165
    {"!", -16, 3, false, -1},  // 166
    {"&", -17, 2, true, -1},  // 167
    {"|", -18, 1, true, -1},  // 168
    {"(", -19, 0, false, -1},  // 169
    Terminator,  // 170
}};

namespace {

// The operator row whose written form is name and whether it follows an
// operand, found in the table itself: the row numbers the header names for
// the converter are checked against it here.
constexpr int operatorRowNamed(std::string_view name, bool infix) {
  for (int row = FirstOperatorRow; row < OperatorTerminatorRow; ++row) {
    if (expressionTable[row].name == name && expressionTable[row].infix == infix) return row;
  }
  return -1;
}

static_assert(OpenParenthesisRow == operatorRowNamed("(", false));
static_assert(CloseParenthesisRow == operatorRowNamed(")", true));
static_assert(NotOpcode == expressionTable[operatorRowNamed("!", false)].opcode);
static_assert(expressionTable[FunctionTerminatorRow].name.empty() && expressionTable[OperatorTerminatorRow].name.empty());
static_assert(expressionTable[FunctionCount - 1].name.ends_with('(') && !expressionTable[FirstOperatorRow].name.empty());

}  // namespace

namespace {

// The shape of the function rows: names that begin with a letter, end with
// their only "(" (so at most one of them begins a text) and stand in
// ascending byte order.
constexpr bool functionNamesAreOrderedAndDistinctive() {
  for (int row = 0; row < FunctionCount; ++row) {
    const std::string_view name = expressionTable[row].name;
    if (name.size() < 2 || !isAsciiLetter(name.front()) || name.find('(') != name.size() - 1) return false;
    if (expressionTable[row].infix) return false;
    if (row > 0 && !(expressionTable[row - 1].name < name)) return false;
  }
  return true;
}
static_assert(functionNamesAreOrderedAndDistinctive());

// A function name's only "(" ends it: the text up to its first "(" is the
// only name that can begin it.
using FunctionIndex = FixedNameIndex<expressionTable, &ExpressionRow::name, 0, FunctionCount, '('>;

// Operators are of one or two characters, none of them NUL, and a first
// byte begins at most three two-character names.
constexpr int MaxTwoCharacterOperators = 3;

constexpr bool operatorNamesAreShort() {
  std::array<int, 256> twoCharacter{};
  for (int row = FirstOperatorRow; row < OperatorTerminatorRow; ++row) {
    const std::string_view name = expressionTable[row].name;
    if (name.empty() || name.size() > 2 || name.find('\0') != std::string_view::npos) return false;
    if (name.size() == 2 && ++twoCharacter[static_cast<unsigned char>(name.front())] > MaxTwoCharacterOperators) return false;
  }
  return true;
}
static_assert(operatorNamesAreShort());

// The bytes that begin operators, numbered from 1; Letter for the ASCII
// letters, where findRow looks among the functions; 0 for every other byte.
// One load tells the two apart: expressions-l 120 K instructions (1.9 %).
constexpr std::uint8_t Letter = 255;
struct OperatorBytes {
  std::array<std::uint8_t, 256> number{};
  int count = 0;
};
constexpr OperatorBytes operatorBytes = [] {
  OperatorBytes bytes;
  for (int row = FirstOperatorRow; row < OperatorTerminatorRow; ++row) {
    std::uint8_t& number = bytes.number[static_cast<unsigned char>(expressionTable[row].name.front())];
    if (number == 0) number = static_cast<std::uint8_t>(++bytes.count);
  }
  for (int byte = 0; byte < 256; ++byte) {
    if (isAsciiLetter(static_cast<char>(byte))) bytes.number[byte] = Letter;
  }
  return bytes;
}();
static_assert(operatorBytes.count < Letter && operatorBytes.number['A'] == Letter);

// For a first byte and whether an operand stands before: the first row, in
// table order, that may stand there, as the byte after the first decides it.
// The two-character rows before the first one-character row that may stand
// are tried by their second byte; else that one-character row wins.
struct OperatorChoice {
  std::array<char, MaxTwoCharacterOperators> second{};
  std::array<std::uint8_t, MaxTwoCharacterOperators> twoCharacterRow{};
  std::uint8_t twoCharacterCount = 0;
  std::uint8_t oneCharacterRow = 0;
};

constexpr std::array<std::array<OperatorChoice, 2>, 1 + operatorBytes.count> operatorChoices = [] {
  std::array<std::array<OperatorChoice, 2>, 1 + operatorBytes.count> choices{};
  for (int afterOperand = 0; afterOperand < 2; ++afterOperand) {
    for (int byte = 0; byte < 256; ++byte) {
      if (operatorBytes.number[byte] == Letter) continue;
      OperatorChoice& choice = choices[operatorBytes.number[byte]][afterOperand];
      choice = OperatorChoice{};
      choice.oneCharacterRow = OperatorTerminatorRow;
      for (int row = FirstOperatorRow; row < OperatorTerminatorRow; ++row) {
        const ExpressionRow& entry = expressionTable[row];
        if (static_cast<unsigned char>(entry.name.front()) != byte || (entry.infix && afterOperand == 0)) continue;
        if (entry.name.size() == 1) {
          choice.oneCharacterRow = static_cast<std::uint8_t>(row);
          break;
        }
        bool shadowed = false;
        for (int i = 0; i < choice.twoCharacterCount; ++i) shadowed = shadowed || choice.second[i] == entry.name[1];
        if (shadowed) continue;
        choice.second[choice.twoCharacterCount] = entry.name[1];
        choice.twoCharacterRow[choice.twoCharacterCount++] = static_cast<std::uint8_t>(row);
      }
    }
  }
  return choices;
}();

}  // namespace

// The operator characters of the character classes are exactly the first
// characters of the operator rows.
constexpr bool operatorCharactersBeginTheOperators() {
  std::array<bool, 256> begins{};
  for (int row = FirstOperatorRow; row < OperatorTerminatorRow; ++row) {
    begins[static_cast<unsigned char>(expressionTable[row].name.front())] = true;
  }
  for (int c = 0; c < 256; ++c) {
    if (begins[static_cast<std::size_t>(c)] != isOperatorCharacter(static_cast<char>(c))) return false;
  }
  return true;
}
static_assert(operatorCharactersBeginTheOperators());

int findRow(std::string_view text, bool afterOperand) {
  if (text.empty()) return OperatorTerminatorRow;
  const std::uint8_t number = operatorBytes.number[static_cast<unsigned char>(text.front())];
  if (number == Letter) {
    // Among the function rows the first that begins text is the only one;
    // after them comes the terminator. No function row is infix.
    const int row = FunctionIndex::firstRowBeginning(text);
    return row >= 0 ? row : FunctionTerminatorRow;
  }
  const OperatorChoice& choice = operatorChoices[number][afterOperand ? 1 : 0];
  // No name has a NUL: a text of one byte matches no two-character row.
  const char second = text.size() >= 2 ? text[1] : '\0';
  for (int i = 0; i < choice.twoCharacterCount; ++i) {
    if (choice.second[i] == second) return choice.twoCharacterRow[i];
  }
  return choice.oneCharacterRow;
}

bool isTerminatorRow(int row) { return row == FunctionTerminatorRow || row == OperatorTerminatorRow; }

bool isFunctionRow(int row) { return row >= 0 && row < FunctionCount; }

}  // namespace zolc
