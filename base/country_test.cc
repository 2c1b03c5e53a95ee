/*
 * Checks the upper-case table, file-name casing and date settings, with the built-in defaults and
 * with values read from a C library locale. The locale tests first switch the process-wide locale
 * and then call Country::fromLocale, which copies what it finds into a table and settings of its
 * own. Where the system lacks a suitable UTF-8, ISO-8859-1 or German locale, the test that needs
 * it is skipped.
 */
#include "base/country.h"

#include <clocale>
#include <langinfo.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace zolc {
namespace {

class CountryTest : public ::testing::Test {
 protected:
  // The locale belongs to the whole process, so a switch left in place could change the outcome of
  // later tests.
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
  // Switches to the first locale of names that this system has; false when none.
  static bool useLocale(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      // A failed setlocale returns null and leaves the locale as it was, so the next name can be
      // tried. Systems spell the same locale differently, as in "C.UTF-8" and "C.utf8".
      if (std::setlocale(LC_ALL, name) != nullptr) return true;
    }
    return false;
  }
};

// fromLocale fills the lower half before it looks at the codeset, and the codeset branches change
// entries from 128 up, so this rule holds whatever the locale. A failed ASSERT_EQ ends this
// helper, not the test that called it.
void expectAsciiRule(const Country& country) {
  for (int byte = 0; byte < 128; ++byte) {
    const int expected = byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte;
    ASSERT_EQ(country.toUpper(static_cast<unsigned char>(byte)), expected) << byte;
  }
}

void expectBuiltInAccentTable(const Country& country) {
  struct Case {
    unsigned char byte;
    unsigned char upper;
  };
  // Covers letters that keep their accent (0x84 gives 0x8E), letters that lose it (0x83 gives
  // 'A'), and bytes that stay because they are upper case already or are not in the table, such as
  // 0xE9.
  const Case cases[] = {
      {0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x83, 'A'},  {0x84, 0x8E}, {0x94, 0x99}, {0x98, 'Y'},
      {0xA0, 'A'},  {0xA3, 'U'},  {0xA4, 0xA5}, {0x80, 0x80}, {0x9A, 0x9A}, {0x99, 0x99}, {0xA5, 0xA5},
      {0x8E, 0x8E}, {0xE9, 0xE9}, {0xFF, 0xFF},
  };
  for (const Case& c : cases) EXPECT_EQ(country.toUpper(c.byte), c.upper) << int(c.byte);
}

TEST_F(CountryTest, DefaultsAreMonthDayYearAndTheBuiltInTable) {
  const Country country;
  EXPECT_EQ(country.info().dateOrder, 0);
  EXPECT_EQ(country.info().dateSeparator, '/');
  expectAsciiRule(country);
  expectBuiltInAccentTable(country);
  EXPECT_TRUE(country.keepsNormalisedText());
}

TEST_F(CountryTest, UpperCaseStringUsesTheTable) {
  Country country;
  std::string name = "hello_1.zos";
  // Compares addresses: the text is changed in place and the same string comes back.
  EXPECT_EQ(&country.upperCase(name), &name);
  EXPECT_EQ(name, "HELLO_1.ZOS");
  std::string accented = "\x87\x81\x80z";
  EXPECT_EQ(country.upperCase(accented), "\x80\x9A\x80Z");
  // Replaces the upper half alone: 0x87 now stays, while 'q' still becomes 'Q'.
  country.applyIdentityUpperHalf();
  EXPECT_TRUE(country.keepsNormalisedText());
  std::string kept = "\x87q";
  EXPECT_EQ(country.upperCase(kept), "\x87Q");
  country.applyBuiltInAccentTable();
  EXPECT_TRUE(country.keepsNormalisedText());
  EXPECT_EQ(country.toUpper(0x87), 0x80);
}

// A component that is valid UTF-8 with characters above ASCII keeps them and
// has only its ASCII letters upper-cased; any other goes through the table
// (here the built-in code page 437 one), component by component.
TEST_F(CountryTest, UpperCaseFileNameKeepsUtf8Characters) {
  const Country country;
  // Put through the table, the bytes C3 A4 would become C3 A5, a different character, and the 0x98
  // of the four-byte case would become 'Y'. A lone 0x84 cannot start a UTF-8 character, so there
  // the table applies. The split literal keeps the "a" from being read as part of the hexadecimal
  // escape before it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"menu.zos", "MENU.ZOS"},
      {"b\xC3\xA4r.zos", "B\xC3\xA4R.ZOS"},                       // UTF-8 "ä" stays
      {"\x84rger.zos", "\x8ERGER.ZOS"},                           // code page 437 "ä" becomes "Ä"
      {"\xC3\xA4/\x84.zos", "\xC3\xA4/\x8E.ZOS"},                 // judged per component
      {"dir\\b\xC3\xA4r", "DIR\\B\xC3\xA4R"},
      {"\xC3(x", "\xC3(X"},                                       // not UTF-8: the table (0xC3 stays)
      {"\xE0\x80\x80" "a", "\xE0\x80\x80" "A"},                   // an overlong form is no UTF-8
      {"\xF0\x9F\x98\x80.zos", "\xF0\x9F\x98\x80.ZOS"},
  };
  for (const auto& [name, upper] : cases) {
    std::string text = name;
    EXPECT_EQ(country.upperCaseFileName(text), upper) << name;
  }
}

TEST(CountryFromDateFormat, TheFirstFieldGivesOrderAndSeparator) {
  struct Case {
    std::string_view format;
    int order;
    char separator;
  };
  // "%a %d %b %Y" passes over the weekday, takes its order from %d and its separator from the
  // blank after it. "%%%m.%d" passes over the literal percent sign. In "%Y%m%d" the character
  // after the first field is '%', so the separator stays '/'.
  const Case cases[] = {
      {"%m/%d/%y", 0, '/'},    {"%d.%m.%Y", 1, '.'},  {"%e-%m-%Y", 1, '-'}, {"%Y-%m-%d", 2, '-'},
      {"%y/%m/%d", 2, '/'},    {"%D", 0, '/'},        {"%F", 2, '-'},       {"%d/%m/%y", 1, '/'},
      {"%a %d %b %Y", 1, ' '}, {"%Od.%Om.%Ey", 1, '.'}, {"%-d.%-m.%Y", 1, '.'}, {"%%%m.%d", 0, '.'},
      {"%Y%m%d", 2, '/'},      {"%d", 1, '/'},        {"", 0, '/'},         {"no fields", 0, '/'},
      {"%", 0, '/'},
  };
  for (const Case& c : cases) {
    const CountryInfo info = countryFromDateFormat(c.format);
    EXPECT_EQ(info.dateOrder, c.order) << c.format;
    EXPECT_EQ(info.dateSeparator, c.separator) << c.format;
  }
}

TEST_F(CountryTest, CLocaleGivesTheDefaults) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  const Country country = Country::fromLocale();
  EXPECT_EQ(country.info().dateOrder, 0);
  EXPECT_EQ(country.info().dateSeparator, '/');
  expectAsciiRule(country);
  expectBuiltInAccentTable(country);
}

TEST_F(CountryTest, MultibyteLocaleKeepsTheUpperHalf) {
  if (!useLocale({"C.UTF-8", "C.utf8", "en_US.UTF-8"})) GTEST_SKIP() << "no UTF-8 locale";
  // Taken from the locale in force, because the accepted names may differ in their date format.
  const CountryInfo expected = countryFromDateFormat(nl_langinfo(D_FMT));
  const Country country = Country::fromLocale();
  EXPECT_EQ(country.info().dateOrder, expected.dateOrder);
  EXPECT_EQ(country.info().dateSeparator, expected.dateSeparator);
  expectAsciiRule(country);
  for (int byte = 128; byte < 256; ++byte) {
    EXPECT_EQ(country.toUpper(static_cast<unsigned char>(byte)), byte) << byte;
  }
  EXPECT_TRUE(country.keepsNormalisedText());
}

TEST_F(CountryTest, SingleByteLocaleUsesItsOwnUpperCase) {
  if (!useLocale({"en_US.ISO-8859-1", "de_DE.ISO-8859-1", "fr_FR.ISO-8859-1", "en_US.iso88591"})) {
    GTEST_SKIP() << "no ISO-8859-1 locale";
  }
  const Country country = Country::fromLocale();
  expectAsciiRule(country);
  EXPECT_EQ(country.toUpper(0xE9), 0xC9);  // e acute
  // The built-in table would give 0x80 here, so this shows that the locale's own toupper filled
  // the upper half.
  EXPECT_EQ(country.toUpper(0x87), 0x87);
  EXPECT_TRUE(country.keepsNormalisedText());
}

TEST_F(CountryTest, DayFirstLocaleGivesDayMonthYear) {
  if (!useLocale({"de_DE.UTF-8", "de_DE.utf8"})) GTEST_SKIP() << "no German locale";
  const Country country = Country::fromLocale();
  EXPECT_EQ(country.info().dateOrder, 1);
  EXPECT_EQ(country.info().dateSeparator, '.');
}

}  // namespace
}  // namespace zolc
