#include "base/country.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

namespace zolc {

namespace {

struct AccentMapping {
  unsigned char lower;
  unsigned char upper;
};

// Upper-case forms of the accented letters of code page 437; other bytes from
// 128 up map to themselves. Some letters lose their accent (0x83 gives 'A').
constexpr AccentMapping BuiltInAccentTable[] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0x41}, {0x84, 0x8E}, {0x85, 0x41}, {0x86, 0x8F},
    {0x87, 0x80}, {0x88, 0x45}, {0x89, 0x45}, {0x8A, 0x45}, {0x8B, 0x49}, {0x8C, 0x49},
    {0x8D, 0x49}, {0x93, 0x4F}, {0x94, 0x99}, {0x95, 0x4F}, {0x96, 0x55}, {0x97, 0x55},
    {0x98, 0x59}, {0xA0, 0x41}, {0xA1, 0x49}, {0xA2, 0x4F}, {0xA3, 0x55}, {0xA4, 0xA5},
};

void applyAsciiRule(std::array<unsigned char, 256>& table) {
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<unsigned char>(i);
  for (unsigned char c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 'a' + 'A');
}

void mapUpperHalfToItself(std::array<unsigned char, 256>& table) {
  for (std::size_t i = 128; i < table.size(); ++i) table[i] = static_cast<unsigned char>(i);
}

void applyAccentTable(std::array<unsigned char, 256>& table) {
  mapUpperHalfToItself(table);
  for (const AccentMapping& mapping : BuiltInAccentTable) table[mapping.lower] = mapping.upper;
}

bool tableKeepsNormalisedText(const std::array<unsigned char, 256>& upper) {
  const auto special = [](unsigned char c) {
    return c == '"' || c == '\t' || c == '\'' || c == ';' || c == '[' || c == '{' || c == ']' || c == '}';
  };
  if (upper[' '] != ' ' || upper['('] != '(' || upper[')'] != ')') return false;
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (special(static_cast<unsigned char>(byte))) continue;
    const unsigned char mapped = upper[byte];
    if (special(mapped) || upper[mapped] != mapped) return false;
  }
  return true;
}

// The kind of every byte as an upper-case form, in the high byte of an entry;
// made once at compile time, not for each country (the empty source 9.6 K
// instructions, 3 %).
constexpr std::array<std::uint16_t, 256> makeKindsOfUpperCase() {
  std::array<std::uint16_t, 256> kinds{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    kinds[byte] = static_cast<std::uint16_t>(sourceByteEntryOfUpperCase(static_cast<unsigned char>(byte)) & 0xff00u);
  }
  return kinds;
}

constexpr std::array<std::uint16_t, 256> kindsOfUpperCase = makeKindsOfUpperCase();

SourceByteTable makeSourceByteTable(const std::array<unsigned char, 256>& upper) {
  SourceByteTable table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const unsigned char mapped = upper[byte];
    table[byte] = static_cast<std::uint16_t>(kindsOfUpperCase[mapped] | mapped);
  }
  const auto set = [&table](char c, SourceByteKind kind, char written) {
    table[static_cast<unsigned char>(c)] =
        static_cast<std::uint16_t>(static_cast<unsigned>(kind) << 8 | static_cast<unsigned char>(written));
  };
  set('\t', SourceByteKind::Blank, ' ');
  set('[', SourceByteKind::OpenParenthesis, '(');
  set('{', SourceByteKind::OpenParenthesis, '(');
  set(']', SourceByteKind::CloseParenthesis, ')');
  set('}', SourceByteKind::CloseParenthesis, ')');
  set('\'', SourceByteKind::Comment, '\'');
  set(';', SourceByteKind::Comment, ';');
  set('"', SourceByteKind::Quote, '"');
  set('\r', SourceByteKind::LineEnd, '\r');
  set('\n', SourceByteKind::LineEnd, '\n');
  set('\0', SourceByteKind::TextEnd, '\0');
  return table;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Codesets whose upper half the built-in code page 437 table serves: plain ASCII
// (the C and POSIX locales) and code page 437 itself.
bool usesBuiltInAccentTable(std::string_view codeset) {
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  if (ctype != nullptr && (std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0)) return true;
  for (std::string_view name : {"ANSI_X3.4-1968", "ASCII", "US-ASCII", "IBM437", "CP437"}) {
    if (equalsIgnoringAsciiCase(codeset, name)) return true;
  }
  return false;
}

// Characters that may come between '%' and the conversion of a date format field:
// flags, a field width, and the E and O modifiers.
bool isFieldModifier(char c) {
  return c == '-' || c == '_' || c == '0' || c == '^' || c == '#' || (c >= '1' && c <= '9') || c == 'E' ||
         c == 'O';
}

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code
// points above U+10FFFF) with at least one byte above 127.
bool isNonAsciiUtf8(std::string_view text) {
  bool nonAscii = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    nonAscii = true;
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the byte after the lead
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return nonAscii;
}

}  // namespace

CountryInfo countryFromDateFormat(std::string_view dateFormat) {
  CountryInfo info;
  for (std::size_t i = 0; i < dateFormat.size(); ++i) {
    if (dateFormat[i] != '%') continue;
    std::size_t j = i + 1;
    while (j < dateFormat.size() && isFieldModifier(dateFormat[j])) ++j;
    if (j >= dateFormat.size()) break;
    const char conversion = dateFormat[j];
    i = j;
    switch (conversion) {
      case 'D':  // %m/%d/%y
        return CountryInfo{0, '/'};
      case 'F':  // %Y-%m-%d
        return CountryInfo{2, '-'};
      case 'm':
      case 'b':  // a month name counts as the month
      case 'B':
      case 'h':
        info.dateOrder = 0;
        break;
      case 'd':
      case 'e':
        info.dateOrder = 1;
        break;
      case 'y':
      case 'Y':
        info.dateOrder = 2;
        break;
      default:  // "%%" and fields that are no part of the date order
        continue;
    }
    // A field followed directly by the next one, or by nothing, keeps the default separator.
    if (j + 1 < dateFormat.size() && dateFormat[j + 1] != '%') info.dateSeparator = dateFormat[j + 1];
    return info;
  }
  return info;
}

Country::Country() {
  applyAsciiRule(upperCase_);
  applyAccentTable(upperCase_);
  tableChanged();
}

Country Country::fromLocale() {
  Country country(Unset{});  // the table is made below
  applyAsciiRule(country.upperCase_);

  const bool multibyte = MB_CUR_MAX > 1;
  const char* dateFormat = nl_langinfo(D_FMT);
  CountryInfo info = countryFromDateFormat(dateFormat != nullptr ? dateFormat : "");
  // In a multibyte codeset a byte above 127 is only part of a character, never a separator.
  if (multibyte && static_cast<unsigned char>(info.dateSeparator) >= 0x80) info.dateSeparator = '/';
  country.info_ = info;

  const char* codeset = nl_langinfo(CODESET);
  if (usesBuiltInAccentTable(codeset != nullptr ? codeset : "")) {
    applyAccentTable(country.upperCase_);
  } else if (!multibyte) {
    for (int byte = 128; byte < 256; ++byte) {
      const int upper = std::toupper(byte);
      country.upperCase_[static_cast<std::size_t>(byte)] =
          static_cast<unsigned char>(upper >= 0 && upper < 256 ? upper : byte);
    }
  } else {
    mapUpperHalfToItself(country.upperCase_);
  }
  country.tableChanged();
  return country;
}

void Country::setUpperCaseTable(const std::array<unsigned char, 256>& table) {
  upperCase_ = table;
  tableChanged();
}

void Country::applyBuiltInAccentTable() {
  applyAccentTable(upperCase_);
  tableChanged();
}

void Country::applyIdentityUpperHalf() {
  mapUpperHalfToItself(upperCase_);
  tableChanged();
}

std::string& Country::upperCase(std::string& text) const {
  for (char& c : text) c = static_cast<char>(upperCase_[static_cast<unsigned char>(c)]);
  return text;
}

void Country::tableChanged() {
  keepsNormalisedText_ = tableKeepsNormalisedText(upperCase_);
  sourceBytes_ = makeSourceByteTable(upperCase_);
}

std::string& Country::upperCaseFileName(std::string& name) const {
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    const bool asciiLettersOnly = isNonAsciiUtf8(std::string_view(name).substr(start, end - start));
    for (std::size_t i = start; i < end; ++i) {
      const auto byte = static_cast<unsigned char>(name[i]);
      if (asciiLettersOnly && byte >= 0x80) continue;
      name[i] = static_cast<char>(upperCase_[byte]);
    }
    start = end + 1;
  }
  return name;
}

}  // namespace zolc
