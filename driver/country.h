// Country settings and the upper-case table.
//
// Filled once at start-up from the C library locale; every upper-casing of
// source text and file names goes through toUpperCountry / upperCaseString, and
// date texts follow dateOrder and dateSeparator.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zolc {

struct CountryInfo {
  std::uint16_t dateOrder = 0;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
  char dateSeparator = '/';
};

// The current settings (defaults until initCountry or setCountryInfo runs).
const CountryInfo& countryInfo();
// Replaces the settings (used by tests and by initCountry).
void setCountryInfo(const CountryInfo& info);

// The date order and separator that a C library date format (the locale's
// D_FMT, such as "%d.%m.%Y") gives: the first of the month, day and year fields
// decides the order, the character right after it is the separator. A format
// without such a field gives the defaults.
CountryInfo countryFromDateFormat(std::string_view dateFormat);

// Reads the locale (setlocale(LC_ALL, "") must have run) and fills the country
// settings and the upper-case table. Country 0 and code page 0 mean "current".
void initCountry(int country = 0, int codePage = 0);

// Resets to the defaults: month-day-year, '/', ASCII rule plus the built-in
// accent table for bytes 128..255.
void useDefaultCountry();

// The 256-entry upper-case table.
const std::array<unsigned char, 256>& upperCaseTable();
// Replaces entries 128..255 by the built-in code page 437 accent table.
void applyBuiltInAccentTable();
// Maps entries 128..255 to themselves.
void applyIdentityUpperHalf();

unsigned char toUpperCountry(unsigned char byte);
// Upper-cases every byte in place with the table; returns text.
std::string& upperCaseString(std::string& text);

// Upper-cases a file name in place; returns it. Each component between '\\' or
// '/' goes through the table, except one that is valid UTF-8 and holds bytes
// above 127: such a name is meant as UTF-8 text, and the table (written for a
// single-byte code page) would garble its characters, so only its ASCII
// letters are upper-cased ("b\xC3\xA4r" gives "B\xC3\xA4R").
std::string& upperCaseFileName(std::string& name);

}  // namespace zolc
