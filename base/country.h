// Country settings and the upper-case table.
//
// Made from the C library locale by the entry point (or with the defaults by
// a tool or test); every upper-casing of source text and file names goes
// through toUpper / upperCase, and date texts follow the date order and
// separator.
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

// The date order and separator that a C library date format (the locale's
// D_FMT, such as "%d.%m.%Y") gives: the first of the month, day and year fields
// decides the order, the character right after it is the separator. A format
// without such a field gives the defaults.
CountryInfo countryFromDateFormat(std::string_view dateFormat);

// What the statement normaliser does with a byte of a source line outside
// double quotes (inside them every byte below Quote is kept as it is).
enum class SourceByteKind : std::uint8_t {
  Plain = 0,         // writes the entry's character
  Blank,             // a blank, folded with the blanks around it
  OpenParenthesis,   // writes '(' and counts it
  CloseParenthesis,  // writes ')' and counts it
  Comment,           // the rest of the line is a comment
  Quote,             // opens (inside quotes: closes) a quoted text
  LineEnd,           // CR or LF: the line ends here
  TextEnd,           // NUL: the line's text ends here
};

// One entry per byte: the character written in its low byte, the
// SourceByteKind in its high byte, so a plain byte is an entry below 256.
using SourceByteTable = std::array<std::uint16_t, 256>;

// The entry that a byte which the normaliser treats by its upper-case form alone gets.
constexpr std::uint16_t sourceByteEntryOfUpperCase(unsigned char upper) {
  const auto kind = upper == ' '   ? SourceByteKind::Blank
                    : upper == '(' ? SourceByteKind::OpenParenthesis
                    : upper == ')' ? SourceByteKind::CloseParenthesis
                                   : SourceByteKind::Plain;
  return static_cast<std::uint16_t>(static_cast<unsigned>(kind) << 8 | upper);
}

class Country {
 public:
  // The defaults: month-day-year, '/', the ASCII rule plus the built-in accent
  // table for bytes 128..255.
  Country();
  // The settings of the locale in force (setlocale(LC_ALL, "") must have run).
  static Country fromLocale();

  const CountryInfo& info() const { return info_; }
  void setInfo(const CountryInfo& info) { info_ = info; }

  // The 256-entry upper-case table.
  const std::array<unsigned char, 256>& upperCaseTable() const { return upperCase_; }
  // Replaces the whole table (a tool compiling a source kept in another code
  // page puts that page's table in place).
  void setUpperCaseTable(const std::array<unsigned char, 256>& table);
  // Replaces entries 128..255 by the built-in code page 437 accent table.
  void applyBuiltInAccentTable();
  // Maps entries 128..255 to themselves.
  void applyIdentityUpperHalf();

  // The normaliser's table for source bytes, made from the upper-case table.
  const SourceByteTable& sourceByteTable() const { return sourceBytes_; }

  unsigned char toUpper(unsigned char byte) const { return upperCase_[byte]; }
  // Upper-cases every byte in place with the table; returns text.
  std::string& upperCase(std::string& text) const;
  // Upper-cases a file name in place; returns it. Each component between '\\' or
  // '/' goes through the table, except one that is valid UTF-8 and holds bytes
  // above 127: such a name is meant as UTF-8 text, and the table (written for a
  // single-byte code page) would garble its characters, so only its ASCII
  // letters are upper-cased ("b\xC3\xA4r" gives "B\xC3\xA4R").
  std::string& upperCaseFileName(std::string& name) const;

  // True when upper-casing twice gives what upper-casing once gives, and no
  // byte is upper-cased to or from a character with a meaning of its own to
  // the statement normaliser (quote, comment characters, tab, blank,
  // brackets, braces, parentheses): normalised text then stays as it is when
  // normalised again. Every table made here has this property.
  bool keepsNormalisedText() const { return keepsNormalisedText_; }

 private:
  struct Unset {};
  // A table of zeros whose derived settings are not made yet.
  explicit Country(Unset) {}
  void tableChanged();

  CountryInfo info_;
  std::array<unsigned char, 256> upperCase_{};
  SourceByteTable sourceBytes_{};
  bool keepsNormalisedText_ = false;
};

}  // namespace zolc
