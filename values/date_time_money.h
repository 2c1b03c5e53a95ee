// Date, time and money texts of the language, and day numbers.
//
// A day number is an unsigned 16-bit count of days: 1 January 2000 is 36525,
// 0 means "no date". Two-digit years 80..99 are 1980..1999, 00..79 are
// 2000..2079. Date texts in the host order follow the country settings given.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/country.h"

namespace zolc {

using DayNumber = std::uint16_t;

inline constexpr DayNumber DefaultDayNumber = 36525;  // "01-01-00"

bool isAllDigits(std::string_view text);
// The three numeric fields of a date text (at most two digits each).
std::array<std::uint16_t, 3> splitDateFields(std::string_view text);
// Day number of a text whose fields are month, day, year.
DayNumber dayNumberFromText(std::string_view text);
// "MM-DD-YY" (exactly 8 characters); "00-00-00" for day 0.
std::string textFromDayNumber(DayNumber day);
// Rewrites an 8-character "MM-DD-YY" text into the host order and separator.
void toHostDateOrder(std::string& text, const CountryInfo& country);
// Rewrites 6 digits in the host order into month, day, year order.
void fromHostDateOrder(std::string& digits, const CountryInfo& country);
// Reads a date text written in the host order.
DayNumber dayNumberFromHostText(std::string_view text, const CountryInfo& country);
// The date text of a day number in the host order.
std::string hostTextFromDayNumber(DayNumber day, const CountryInfo& country);

std::int32_t parseTime(std::string_view text);
std::string formatTime(std::int32_t seconds);

std::int32_t parseMoney(std::string_view text);
std::string formatMoney(std::int32_t cents);

// The decimal number at the start of a text: leading white space, an optional
// sign, digits up to the first other character; 0 when there are none. Wraps
// in 32 bits rather than overflowing.
std::int32_t leadingNumber(std::string_view text);

}  // namespace zolc
