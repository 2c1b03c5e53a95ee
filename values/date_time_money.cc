/*
 * Converts dates, times and money between text and integers: days counted from the start of 1900,
 * seconds, and cents. A date text is split into three fields and read in month-day-year order; the
 * host functions wrap that conversion and only swap digit pairs and set separators for the
 * country. Times and money read their numbers through leadingNumber, which wraps on overflow
 * instead of failing. There is no shared state, and text that is no date or time gives 0.
 */
#include "values/date_time_money.h"

#include <utility>
#include <vector>


namespace zolc {

namespace {

// Days before each month.
constexpr std::array<std::uint16_t, 12> OrdinaryYearDays = {0,   31,  59,  90,  120, 151,
                                                            181, 212, 243, 273, 304, 334};
constexpr std::array<std::uint16_t, 12> LeapYearDays = {0,   31,  60,  91,  121, 152,
                                                        182, 213, 244, 274, 305, 335};

// 1900 × 36525: year × 36525 counts hundredths of days, and day numbers
// count from the start of 1900.
constexpr std::uint32_t DayNumberBase = 69397500;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Two decimal digits at least, with a leading '-' for a negative number.
std::string atLeastTwoDigits(std::int64_t number) {
  const bool negative = number < 0;
  std::string digits = std::to_string(negative ? -number : number);
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return negative ? "-" + digits : digits;
}

// The pieces of a text between colons; empty pieces are skipped.
std::vector<std::string_view> colonPieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(':', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

void swapPairs(std::string& text, std::size_t first, std::size_t second) {
  std::swap(text[first], text[second]);
  std::swap(text[first + 1], text[second + 1]);
}

}  // namespace

bool isAllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!isDigit(c)) return false;
  }
  return true;
}

// Each character that is not a digit starts the next field, and so does a third digit in a row, so
// "1-2-85" and "010285" both give 1, 2, 85. Reading stops after three fields: "01/02/1985" gives
// 1, 2, 19. Fields not reached stay 0, and none exceeds 99.
std::array<std::uint16_t, 3> splitDateFields(std::string_view text) {
  std::array<std::uint16_t, 3> fields = {0, 0, 0};
  std::size_t field = 0;
  int digitCount = 0;
  for (char c : text) {
    if (!isDigit(c)) {
      if (++field == fields.size()) break;
      digitCount = 0;
      continue;
    }
    if (digitCount == 2) {
      if (++field == fields.size()) break;
      digitCount = 0;
    }
    fields[field] = static_cast<std::uint16_t>(fields[field] * 10 + (c - '0'));
    ++digitCount;
  }
  return fields;
}

DayNumber dayNumberFromText(std::string_view text) {
  const auto [month, day, shortYear] = splitDateFields(text);
  // A month beyond December has no table entry: no date.
  if (month == 0 || day == 0 || month > 12) return 0;
  const std::uint32_t year = shortYear < 80 ? shortYear + 2000u : shortYear + 1900u;
  std::uint32_t t = year * 36525u;
  // The product ends in 00 for every fourth year, the leap years. Taking off one hundredth loses a
  // whole day in the division below, which January and February need because they come before the
  // leap day: 01-01-00 gives 3652499 / 100 + 1 = 36525, and 03-01-00 gives 36525 + 1 + 59 = 36585.
  if (t % 100 == 0 && month <= 2) t -= 1;
  const std::uint32_t days = (t - DayNumberBase) / 100 + day + OrdinaryYearDays[month - 1];
  // Only 16 bits are kept: 06-05-79 is day 65535, the last before the count wraps.
  return static_cast<DayNumber>(days & 0xFFFFu);
}

// Undoes dayNumberFromText. For 36585, years is 100 and b / 100 is 36525 in a leap year, so the
// day of the year is 61; the last table entry below it is 60, which gives month 3, day 1 and
// "03-01-00".
std::string textFromDayNumber(DayNumber day) {
  if (day == 0) return "00-00-00";
  std::uint32_t years = std::uint32_t{day} * 100 / 36525;
  const std::uint32_t b = years * 36525;
  const bool leap = b % 100 == 0;
  const std::uint32_t dayOfYear = day - b / 100 + (leap ? 1 : 0);
  const auto& table = leap ? LeapYearDays : OrdinaryYearDays;
  std::size_t month = 0;
  for (std::size_t m = 0; m < table.size(); ++m) {
    // The comparison is strict because day 59 of an ordinary year is still February 28. dayOfYear
    // is at least 1, so January's entry of 0 always matches.
    if (table[m] < dayOfYear) month = m;
  }
  const std::uint32_t dayOfMonth = dayOfYear - table[month];
  if (years >= 100) years -= 100;
  return atLeastTwoDigits(month + 1) + "-" + atLeastTwoDigits(dayOfMonth) + "-" +
         atLeastTwoDigits(years);
}

void toHostDateOrder(std::string& text, const CountryInfo& country) {
  if (text.size() != 8) return;
  if (country.dateOrder == 1 || country.dateOrder == 2) swapPairs(text, 0, 3);
  // Order 2 needs both swaps: "01-02-85" becomes "02-01-85" and then "85-01-02".
  if (country.dateOrder == 2) swapPairs(text, 0, 6);
  text[2] = country.dateSeparator;
  text[5] = country.dateSeparator;
}

void fromHostDateOrder(std::string& digits, const CountryInfo& country) {
  if (digits.size() < 6) return;
  switch (country.dateOrder) {
    case 1:
      swapPairs(digits, 0, 2);
      break;
    case 2:
      // The swaps run in the opposite order here: "850102" becomes "020185" and then "010285".
      swapPairs(digits, 0, 4);
      swapPairs(digits, 0, 2);
      break;
    default:
      break;
  }
}

DayNumber dayNumberFromHostText(std::string_view text, const CountryInfo& country) {
  std::string digits;
  // Padding to two digits puts the fields at the fixed places that fromHostDateOrder swaps: with
  // order 1, "2.1.85" becomes "020185" and then "010285", January 2, 1985.
  for (std::uint16_t field : splitDateFields(text)) digits += atLeastTwoDigits(field);
  fromHostDateOrder(digits, country);
  return dayNumberFromText(digits);
}

std::string hostTextFromDayNumber(DayNumber day, const CountryInfo& country) {
  std::string text = textFromDayNumber(day);
  toHostDateOrder(text, country);
  return text;
}

std::int32_t parseTime(std::string_view text) {
  const std::vector<std::string_view> pieces = colonPieces(text);
  if (pieces.size() < 2) return 0;
  const bool hasSeconds = pieces.size() >= 3;
  // The digit test is needed because leadingNumber alone would accept signs, spaces and trailing
  // text. Minutes are not limited to 59: "0:90" gives 5400.
  if (!isAllDigits(pieces[0]) || !isAllDigits(pieces[1])) return 0;
  if (hasSeconds && !isAllDigits(pieces[2])) return 0;
  const auto hours = static_cast<std::uint32_t>(leadingNumber(pieces[0]));
  const auto minutes = static_cast<std::uint32_t>(leadingNumber(pieces[1]));
  const auto seconds = hasSeconds ? static_cast<std::uint32_t>(leadingNumber(pieces[2])) : 0u;
  return static_cast<std::int32_t>(hours * 3600u + minutes * 60u + seconds);
}

std::string formatTime(std::int32_t seconds) {
  return atLeastTwoDigits(seconds / 3600) + ":" + atLeastTwoDigits(seconds % 3600 / 60) + ":" +
         atLeastTwoDigits(seconds % 60);
}

std::int32_t parseMoney(std::string_view text) {
  // A sign before the dollar sign ("-$1.05", as formatMoney prints negative
  // amounts) applies to the whole amount.
  bool negateAll = false;
  if (text.size() >= 2 && (text[0] == '-' || text[0] == '+') && text[1] == '$') {
    negateAll = text[0] == '-';
    text.remove_prefix(1);
  }
  if (!text.empty() && text[0] == '$') text.remove_prefix(1);

  const std::size_t point = text.find('.');
  const std::string_view wholeText = text.substr(0, point);
  std::int32_t cents = point == std::string_view::npos ? 0 : leadingNumber(text.substr(point + 1));
  while (cents >= 100) cents /= 10;

  // A negative whole part ("$-1.05", "$-.50") makes the cents negative too.
  std::size_t first = 0;
  while (first < wholeText.size() && isWhiteSpace(wholeText[first])) ++first;
  // The sign is looked for in the text because a whole part of 0 does not keep it: "$-.50" must
  // give -50.
  const bool negativeWhole = first < wholeText.size() && wholeText[first] == '-';

  const auto whole = static_cast<std::uint32_t>(leadingNumber(wholeText));
  const auto centsBits = static_cast<std::uint32_t>(cents);
  // For "$-1.05" whole is already -1, so the cents are subtracted: -100 - 5 = -105. In unsigned
  // arithmetic an overflow wraps instead of being undefined.
  std::uint32_t result = negativeWhole ? whole * 100u - centsBits : whole * 100u + centsBits;
  if (negateAll) result = 0u - result;
  return static_cast<std::int32_t>(result);
}

std::string formatMoney(std::int32_t cents) {
  const bool negative = cents < 0;
  // Negating as unsigned also works for the smallest value: -2147483648 gives "-$21474836.48".
  const std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(cents) : static_cast<std::uint32_t>(cents);
  std::string fraction = std::to_string(magnitude % 100);
  if (fraction.size() < 2) fraction.insert(0, 1, '0');
  return std::string(negative ? "-$" : "$") + std::to_string(magnitude / 100) + "." + fraction;
}

// Takes white space, one sign and then digits, and stops at the first other character. Without
// digits the result is 0, and a number that is too large wraps modulo 2^32: "4294967297" gives 1.
std::int32_t leadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isWhiteSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint32_t number = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    number = number * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  return static_cast<std::int32_t>(negative ? 0u - number : number);
}

}  // namespace zolc
