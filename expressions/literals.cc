// Literals of expressions and the predefined constants.
#include "expressions/literals.h"

#include <algorithm>
#include <optional>

#include "base/console.h"
#include "base/country.h"
#include "context/fixed_name_index.h"
#include "expressions/character_classes.h"
#include "values/date_time_money.h"

namespace zolc {

// In ascending byte order of the names.
constexpr std::array<PredefinedConstant, PredefinedConstantCount> predefinedConstants = {{
    {"AUTO", 8192},
    {"BELL", 2048},
    {"DEFS", 0},
    {"ECHODOTS", 1},
    {"ERASELINE", 32},
    {"FALSE", 0},
    {"FCL", 2},
    {"FIELDLEN", 2},
    {"FNS", 1},
    {"F_EXP", 2},
    {"F_MW", 16},
    {"F_REG", 1},
    {"F_SEL", 4},
    {"F_SYS", 8},
    {"GRAPH", 1},
    {"GUIDE", 4},
    {"HIGHASCII", 4096},
    {"LANG", 4},
    {"LFAFTER", 256},
    {"LFBEFORE", 128},
    {"LOGIT", 32768},
    {"LOGITLEFT", 65536},
    {"NC", 0},
    {"NEWLINE", 64},
    {"NOCLEAR", 1024},
    {"O_RD", 0},
    {"O_RW", 2},
    {"O_WR", 1},
    {"SEC", 2},
    {"STACKED", 16},
    {"S_DB", 3},
    {"S_DN", 0},
    {"S_DR", 1},
    {"S_DW", 2},
    {"TRUE", 1},
    {"UPCASE", 8},
    {"WORDWRAP", 512},
    {"YESNO", 16384},
}};

namespace {
using ConstantIndex = FixedNameIndex<predefinedConstants, &PredefinedConstant::name, 0, PredefinedConstantCount>;
}  // namespace

// Only the whole text can equal a name: TRUEX and "TRUE " are no constants.
int findConstant(std::string_view name) { return ConstantIndex::rowNamed(name) + 1; }

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool constantNamesBeginWithLetters() {
  for (const PredefinedConstant& constant : predefinedConstants) {
    const char first = constant.name.empty() ? '\0' : constant.name.front();
    if (!(first >= 'A' && first <= 'Z')) return false;
  }
  return true;
}
static_assert(constantNamesBeginWithLetters());

bool isSign(char c) { return c == '+' || c == '-'; }

// The value of an upper-case hexadecimal digit, or -1.
int hexDigitValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits in the given base as an unsigned 32-bit number, stopping at 4294967295
// when the number is larger. The digits are already checked.
std::uint32_t readUnsigned(std::string_view digits, int base) {
  constexpr std::uint64_t Limit = 0xFFFFFFFFu;
  std::uint64_t number = 0;
  for (char c : digits) {
    number = number * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(hexDigitValue(c));
    if (number > Limit) return static_cast<std::uint32_t>(Limit);
  }
  return static_cast<std::uint32_t>(number);
}

// A decimal number with an optional sign, read the way the C library's strtoul
// reads it: the magnitude saturates at 4294967295, and a minus sign negates an
// unsaturated magnitude in unsigned arithmetic.
std::int32_t readSignedDecimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && isSign(text.front())) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::uint32_t magnitude = readUnsigned(text, 10);
  if (negative && magnitude != 0xFFFFFFFFu) magnitude = 0u - magnitude;
  return static_cast<std::int32_t>(magnitude);
}

// The same codes as the console drops from its texts.
std::optional<std::int32_t> colourCode(std::string_view text) {
  if (!isColourCode(text)) return std::nullopt;
  return colourCodeValue(text);
}

bool isMoney(std::string_view text) {
  if (text.size() < 4 || text.front() != '$') return false;
  const std::size_t point = text.size() - 3;
  if (text[point] != '.') return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (i == point) continue;
    if (i == 1 && isSign(text[i])) continue;
    if (!isDigit(text[i])) return false;
  }
  return true;
}

bool isSuffixLetter(unsigned char c) { return c == 'B' || c == 'O' || c == 'D' || c == 'H'; }

// Forms with a suffix letter (1010B, 17O, 99D, 0FFH): suffix and digits are
// upper-cased with the national table before they are checked and read.
std::optional<std::int32_t> suffixedNumber(std::string_view text, const Country& country) {
  if (text.size() < 2) return std::nullopt;
  // Most operands end in a digit or a letter that is no suffix: nothing to copy.
  if (!isSuffixLetter(country.toUpper(static_cast<unsigned char>(text.back())))) return std::nullopt;
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(country.toUpper(static_cast<unsigned char>(c)));
  int base = 0;
  switch (upper.back()) {
    case 'B': base = 2; break;
    case 'O': base = 8; break;
    case 'D': base = 10; break;
    case 'H': base = 16; break;
    default: return std::nullopt;
  }
  upper.pop_back();
  for (char c : upper) {
    const int digit = hexDigitValue(c);
    if (digit < 0 || digit >= base) return std::nullopt;
  }
  return static_cast<std::int32_t>(readUnsigned(upper, base));
}

std::optional<std::int32_t> plainDecimal(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && isSign(digits.front())) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (!isDigit(c)) return std::nullopt;
  }
  return readSignedDecimal(text);
}

// Digits with exactly one point (12.5, 5., .5); the fraction is dropped.
std::optional<std::int32_t> decimalWithPoint(std::string_view text) {
  std::string_view body = text;
  if (!body.empty() && isSign(body.front())) body.remove_prefix(1);
  if (body.size() < 2) return std::nullopt;
  std::size_t point = std::string_view::npos;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '.') {
      if (point != std::string_view::npos) return std::nullopt;
      point = i;
    } else if (!isDigit(body[i])) {
      return std::nullopt;
    }
  }
  if (point == std::string_view::npos) return std::nullopt;
  return readSignedDecimal(text.substr(0, text.size() - body.size() + point));
}

bool isString(std::string_view text) {
  return text.size() >= 2 && text.front() == '"' && text.back() == '"' &&
         text.substr(1, text.size() - 2).find('"') == std::string_view::npos;
}

// The INTEGER forms, tried in order: constant, colour code, money, suffixed
// number, plain decimal, decimal with a point.
std::optional<std::int32_t> integerLiteral(std::string_view text, const Country& country) {
  // Every constant's name begins with a letter: other texts skip the lookup.
  if (!text.empty() && isAsciiLetter(text.front()) && mayNameConstant(text)) {
    if (const int position = findConstant(text); position != 0) return predefinedConstants[position - 1].value;
  }
  if (const auto number = colourCode(text)) return number;
  if (isMoney(text)) return parseMoney(text);
  if (const auto number = suffixedNumber(text, country)) return number;
  if (const auto number = plainDecimal(text)) return number;
  return decimalWithPoint(text);
}

}  // namespace

namespace {

// Every form but the plain digits, tried in order.
bool classifyOtherLiteral(std::string_view operand, const Country& country, Literal& result) {
  if (const std::optional<std::int32_t> number = integerLiteral(operand, country)) {
    result.type = TypeCode::Integer;
    result.number = *number;
    return true;
  }
  if (isString(operand)) {
    result.type = TypeCode::String;
    result.text = operand.substr(1, operand.size() - 2);
    return true;
  }
  return false;
}

}  // namespace

bool classifyLiteral(std::string_view operand, const Country& country, Literal& result) {
  result.type = TypeCode::Integer;
  result.number = 0;
  result.text = {};
  if (operand.empty()) return classifyOtherLiteral(operand, country, result);
  // A text in quotes is no INTEGER form, all of which begin with a letter, a
  // digit, a sign, "@", "$" or ".", or end in a suffix letter (strings-l
  // 360 K instructions, 2.9 %).
  if (operand.front() == '"' && !isSuffixLetter(country.toUpper(static_cast<unsigned char>(operand.back())))) {
    if (!isString(operand)) return false;
    result.type = TypeCode::String;
    result.text = operand.substr(1, operand.size() - 2);
    return true;
  }
  // Most literals are plain digits. Those that end in no suffix letter are
  // neither constants, colour codes nor money (whose first characters are
  // letters, "@" and "$"), nor suffixed numbers: plain decimals, read as
  // readSignedDecimal reads them (saturating at 4294967295). Read here at
  // once: integers-l 740 K instructions (9 %), full-l 1.9 %.
  if (isDigit(operand.front()) &&
      !isSuffixLetter(country.toUpper(static_cast<unsigned char>(operand.back())))) {
    constexpr std::uint64_t Limit = 0xFFFFFFFFu;
    std::uint64_t number = 0;
    for (const char c : operand) {
      if (!isDigit(c)) return classifyOtherLiteral(operand, country, result);
      number = std::min(number * 10 + static_cast<std::uint64_t>(c - '0'), Limit);
    }
    result.number = static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
    return true;
  }
  return classifyOtherLiteral(operand, country, result);
}

namespace {

constexpr std::uint64_t makeConstantNameLengths() {
  std::uint64_t lengths = 0;
  for (const PredefinedConstant& constant : predefinedConstants) {
    if (constant.name.size() >= 64) throw "a constant's name is too long for the length mask";
    lengths |= std::uint64_t{1} << constant.name.size();
  }
  return lengths;
}

constexpr std::array<bool, 256> makeConstantNameCharacters() {
  std::array<bool, 256> characters{};
  for (const PredefinedConstant& constant : predefinedConstants) {
    for (const char c : constant.name) characters[static_cast<unsigned char>(c)] = true;
  }
  return characters;
}

}  // namespace

constexpr std::uint64_t constantNameLengths = makeConstantNameLengths();
constexpr std::array<bool, 256> constantNameCharacters = makeConstantNameCharacters();

}  // namespace zolc
