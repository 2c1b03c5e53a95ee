/*
 * Checks the text forms of dates, times and money, mostly through tables of cases whose failure
 * message shows the input. The plain tests use the fixed month, day, year order; the host-order
 * tests first call use() to pick an order and separator, then hand info() to the function under
 * test. Round-trip loops tie the date and money formatters to their parsers. Many cases pin the
 * result for malformed or overflowing input, which comes back as an ordinary number and not as an
 * error.
 */
#include "values/date_time_money.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/country.h"
#include "tests/support/host_date_order.h"

namespace zolc {
namespace {

// The ends of the 32-bit range matter because parsing wraps there and because the lowest number
// has no positive counterpart.
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();

class DateTimeMoneyHostOrder : public testing::HostDateOrderTest {};

// Signs and spaces count as non-digits and the empty text fails, so a true result means at least
// one digit and nothing else.
TEST(DateTimeMoneyDigits, IsAllDigits) {
  EXPECT_TRUE(isAllDigits("0"));
  EXPECT_TRUE(isAllDigits("0123456789"));
  EXPECT_FALSE(isAllDigits(""));
  EXPECT_FALSE(isAllDigits("12a"));
  EXPECT_FALSE(isAllDigits(" 12"));
  EXPECT_FALSE(isAllDigits("-1"));
  EXPECT_FALSE(isAllDigits("+1"));
}

// A field ends at a non-digit or after two digits. So "1234567" gives 12, 34, 56 and drops the 7,
// while "123-4" gives 12, 3, 4. A separator right after two digits belongs to that field, but a
// second one, as in "12--93", makes an empty field that counts as 0.
TEST(DateTimeMoneyDate, SplitDateFields) {
  struct Case {
    std::string text;
    std::array<std::uint16_t, 3> fields;
  };
  const std::vector<Case> cases = {
      {"12-25-93", {12, 25, 93}}, {"12/25/93", {12, 25, 93}}, {"122593", {12, 25, 93}},
      {"12.25.93", {12, 25, 93}}, {"1-2-93", {1, 2, 93}},     {"12--93", {12, 0, 93}},
      {"-12-25", {0, 12, 25}},    {"1234567", {12, 34, 56}},  {"12-25-93-77", {12, 25, 93}},
      {"123-4", {12, 3, 4}},      {"", {0, 0, 0}},            {"12AB", {12, 0, 0}},
      {"7", {7, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splitDateFields(c.text), c.fields) << c.text;
  }
}

// Year 80 is 1980 and year 79 is 2079, so 01-01-80 gives the lowest day number of the two-digit
// years, 29220, and 06-05-79 reaches the 16-bit limit, 65535.
TEST(DateTimeMoneyDate, DayNumberFromText) {
  struct Case {
    std::string text;
    DayNumber day;
  };
  const std::vector<Case> cases = {
      {"01-01-00", 36525}, {"01-01-80", 29220}, {"02-29-80", 29279}, {"03-01-80", 29280},
      {"12-31-80", 29585}, {"01-01-81", 29586}, {"12-31-99", 36524}, {"12-25-93", 34327},
      {"06-05-79", 65535},
      // One day past the last representable day wraps around to 0.
      {"06-06-79", 0},
      // No month or no day: no date.
      {"00-15-93", 0}, {"03-00-93", 0}, {"", 0}, {"12", 0},
      // Months beyond December give no date.
      {"13-01-93", 0}, {"99-99-99", 0},
      // The day is not checked against the month: February 31 is March 3.
      {"02-31-93", 34030}, {"03-03-93", 34030},
      // Only the field order matters, not the separator.
      {"1/1/0", 36525}, {"010100", 36525},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dayNumberFromText(c.text), c.day) << c.text;
  }
}

TEST(DateTimeMoneyDate, TextFromDayNumber) {
  struct Case {
    DayNumber day;
    std::string text;
  };
  const std::vector<Case> cases = {
      {36525, "01-01-00"}, {29220, "01-01-80"}, {29279, "02-29-80"}, {29280, "03-01-80"},
      {29585, "12-31-80"}, {36524, "12-31-99"}, {34327, "12-25-93"}, {65535, "06-05-79"},
      {0, "00-00-00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textFromDayNumber(c.day), c.text) << c.day;
  }
}

TEST(DateTimeMoneyDate, EveryDayFrom1980RoundTrips) {
  // The counter is 32 bits wide because a DayNumber would wrap from 65535 to 0 and the loop would
  // never end. It starts at 01-01-80, since the year of an earlier day, such as 79, would read
  // back as 2079.
  for (std::uint32_t day = 29220; day <= 65535; ++day) {
    const std::string text = textFromDayNumber(static_cast<DayNumber>(day));
    ASSERT_EQ(text.size(), 8u) << day;
    ASSERT_EQ(dayNumberFromText(text), day) << text;
  }
}

TEST_F(DateTimeMoneyHostOrder, DefaultOrderIsMonthDayYearWithSlash) {
  use(0, '/');
  EXPECT_EQ(hostTextFromDayNumber(36525, info()), "01/01/00");
  EXPECT_EQ(hostTextFromDayNumber(34327, info()), "12/25/93");
  EXPECT_EQ(hostTextFromDayNumber(0, info()), "00/00/00");
  EXPECT_EQ(dayNumberFromHostText("12/25/93", info()), 34327);
}

TEST_F(DateTimeMoneyHostOrder, DayMonthYearWithDot) {
  use(1, '.');
  EXPECT_EQ(hostTextFromDayNumber(36525, info()), "01.01.00");
  EXPECT_EQ(hostTextFromDayNumber(34327, info()), "25.12.93");
  EXPECT_EQ(hostTextFromDayNumber(0, info()), "00.00.00");
  EXPECT_EQ(dayNumberFromHostText("25.12.93", info()), 34327);
  // The separator in the text need not match the country's; only the order of the fields counts.
  EXPECT_EQ(dayNumberFromHostText("25-12-93", info()), 34327);
  EXPECT_EQ(dayNumberFromHostText("12.25.93", info()), 0);  // month 25
  // The digit form has no separators, so the order is changed by moving pairs: 25 12 93 becomes 12
  // 25 93.
  std::string digits = "251293";
  fromHostDateOrder(digits, info());
  EXPECT_EQ(digits, "122593");
}

TEST_F(DateTimeMoneyHostOrder, YearMonthDayWithDot) {
  use(2, '.');
  EXPECT_EQ(hostTextFromDayNumber(36525, info()), "00.01.01");
  EXPECT_EQ(hostTextFromDayNumber(34327, info()), "93.12.25");
  EXPECT_EQ(dayNumberFromHostText("93.12.25", info()), 34327);
  // Fields of one digit are accepted too. The comparison shows that 1 is taken as the month and 2
  // as the day.
  EXPECT_EQ(dayNumberFromHostText("93.1.2", info()), dayNumberFromText("01-02-93"));
  std::string digits = "931225";
  fromHostDateOrder(digits, info());
  EXPECT_EQ(digits, "122593");
}

TEST_F(DateTimeMoneyHostOrder, UnknownOrderActsAsMonthDayYear) {
  // An order code outside 0 to 2 leaves the fields as they are, but the separator given is still
  // used.
  use(7, '-');
  EXPECT_EQ(hostTextFromDayNumber(34327, info()), "12-25-93");
  EXPECT_EQ(dayNumberFromHostText("12-25-93", info()), 34327);
  std::string digits = "122593";
  fromHostDateOrder(digits, info());
  EXPECT_EQ(digits, "122593");
}

// The guard is the length: a text that is not 8 characters, or digits that are not 6, must come
// back unchanged.
TEST_F(DateTimeMoneyHostOrder, RewritesOnlyWholeDateTexts) {
  use(2, '.');
  std::string shortText = "12-25";
  toHostDateOrder(shortText, info());
  EXPECT_EQ(shortText, "12-25");
  std::string shortDigits = "1225";
  fromHostDateOrder(shortDigits, info());
  EXPECT_EQ(shortDigits, "1225");
}

// At least two pieces are needed, so "12" gives 0, and a bad character in the minutes or seconds
// makes the whole result 0. "25:99" gives 90000 + 5940 = 95940; keeping the time within a day is
// left to the caller.
TEST(DateTimeMoneyTime, ParseTime) {
  struct Case {
    std::string text;
    std::int32_t seconds;
  };
  const std::vector<Case> cases = {
      {"12:30", 45000},
      {"12:30:15", 45015},
      {"00:00:00", 0},
      {"25:99", 25 * 3600 + 99 * 60},  // no range check here
      {"12::30", 45000},               // empty pieces are skipped
      {":12:30:15:99", 45015},         // further pieces are ignored
      {"12:30:", 45000},
      {"12:3X", 0},
      {"12:30:1X", 0},
      {"12", 0},
      {"", 0},
      {":", 0},
      {" 12:30", 0},
      {"-1:30", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseTime(c.text), c.seconds) << c.text;
  }
}

TEST(DateTimeMoneyTime, ParseTimeWrapsLongDigitRuns) {
  // 4294967296 hours wrap to 0 in 32 bits.
  EXPECT_EQ(parseTime("4294967296:00:07"), 7);
}

// Hours, minutes and seconds each keep the sign of the total, and the minus counts toward the
// two-character width: -3723 is -1 hour, -2 minutes and -3 seconds. Hours are not cut to a day, so
// 360000 gives 100.
TEST(DateTimeMoneyTime, FormatTime) {
  struct Case {
    std::int32_t seconds;
    std::string text;
  };
  const std::vector<Case> cases = {
      {3723, "01:02:03"},    {0, "00:00:00"},           {86399, "23:59:59"},
      {45015, "12:30:15"},   {360000, "100:00:00"},     {-5, "00:00:-05"},
      {-3723, "-01:-02:-03"}, {Int32Min, "-596523:-14:-08"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatTime(c.seconds), c.text) << c.seconds;
  }
}

// At most two digits after the point are used and they are read as a plain number, so "12.5" is 12
// dollars and 5 cents. The sign must survive a whole part of zero, as in "$-0.05", and may stand
// before or after the dollar sign.
TEST(DateTimeMoneyMoney, ParseMoney) {
  struct Case {
    std::string text;
    std::int32_t cents;
  };
  const std::vector<Case> cases = {
      {"$12.05", 1205},
      {"12.50", 1250},
      {"12.5", 1205},  // the digits after the point count cents
      {"12.505", 1250},
      {"12", 1200},
      {"0.00", 0},
      {"$.50", 50},
      {"1.5", 105},
      {"$0.05", 5},
      {"", 0},
      {"$", 0},
      {"ABC", 0},
      {"$$1.00", 0},
      {"$ 3.10", 310},  // the whole part allows leading white space
      {"$-1.05", -105},
      {"-$1.05", -105},
      {"$-.50", -50},
      {"$-0.05", -5},
      {"$+1.05", 105},
      {"$21474836.47", Int32Max},
      {"$21474836.48", Int32Min},  // wraps
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseMoney(c.text), c.cents) << c.text;
  }
}

// The lowest amount is the edge case: its magnitude, 2147483648 cents, does not fit in a signed
// 32-bit number, yet it must print in full.
TEST(DateTimeMoneyMoney, FormatMoney) {
  struct Case {
    std::int32_t cents;
    std::string text;
  };
  const std::vector<Case> cases = {
      {1205, "$12.05"},         {5, "$0.05"},      {0, "$0.00"},
      {100, "$1.00"},           {-105, "-$1.05"},  {-5, "-$0.05"},
      {Int32Max, "$21474836.47"}, {Int32Min, "-$21474836.48"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatMoney(c.cents), c.text) << c.cents;
  }
}

// Amounts such as -5 are the delicate ones: "-$0.05" has a whole part of 0, so the sign has to be
// carried apart from the number.
TEST(DateTimeMoneyMoney, FormattedAmountsParseBack) {
  for (std::int32_t cents : {0, 1, 5, 99, 100, 1205, 123456, -1, -5, -99, -100, -105, -123456,
                             Int32Max, Int32Min}) {
    EXPECT_EQ(parseMoney(formatMoney(cents)), cents) << cents;
  }
}

// Digits must follow the sign directly, so "- 5" gives 0. Longer runs keep the low 32 bits:
// 2147483648 becomes the lowest number and 4294967296 becomes 0.
TEST(DateTimeMoneyNumber, LeadingNumber) {
  struct Case {
    std::string text;
    std::int32_t number;
  };
  const std::vector<Case> cases = {
      {"12AB", 12},
      {" \t\n\v\f\r-3x", -3},
      {"+7", 7},
      {"007", 7},
      {"1 2", 1},
      {"TRUE", 0},
      {"", 0},
      {"-", 0},
      {"- 5", 0},
      {"2147483647", Int32Max},
      {"-2147483648", Int32Min},
      {"2147483648", Int32Min},
      {"4294967296", 0},
      {"99999999999999999999", 1661992959},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(leadingNumber(c.text), c.number) << c.text;
  }
}

}  // namespace
}  // namespace zolc
