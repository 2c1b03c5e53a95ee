/*
 * Checks how values of each type are created, converted, written as bytes and kept as text. The
 * core is a table of conversions, each assigning one source to a fresh receiver and comparing the
 * number or the text that results. Tests that involve date texts run on a fixture whose use() must
 * be called before info() is passed on, because the expected texts depend on the order and
 * separator chosen. The string tests at the end look at storage addresses as well as contents, to
 * pin when a buffer is reused and that two values do not share one.
 */
#include "values/value.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/country.h"
#include "tests/support/host_date_order.h"
#include "values/date_time_money.h"

namespace zolc {
namespace {

using Image = std::array<std::uint8_t, 8>;

// Starts from the default, false, and converts an INTEGER of 1 or 0, so the result went through
// the same path as any assignment.
Value booleanOf(bool truth) {
  Value value(TypeCode::Boolean);
  value.assignInteger(truth ? 1 : 0);
  return value;
}

class ValueHostDate : public testing::HostDateOrderTest {
 protected:
  // Month first with a slash is the setting the expected date texts such as "01/01/00" and
  // "06/05/79" are written for.
  void useDefaults() { use(0, '/'); }
};

TEST(ValueTypeCodes, ValidCodesNamesAndKindWords) {
  struct Case {
    int code;
    std::string_view name;
    std::uint16_t kind;
  };
  // STRING is a valid type with kind word 0, the same answer an invalid code gets, so the kind
  // word alone cannot tell the two apart.
  const std::vector<Case> valid = {
      {0, "BOOLEAN", 0x2566}, {2, "DATE", 0x2562},   {4, "INTEGER", 0x255E},
      {5, "MONEY", 0x255A},   {7, "STRING", 0x0000}, {8, "TIME", 0x2552},
  };
  for (const Case& c : valid) {
    EXPECT_TRUE(isValidTypeCode(c.code)) << c.code;
    const auto type = static_cast<TypeCode>(c.code);
    EXPECT_EQ(typeName(type), c.name) << c.code;
    EXPECT_EQ(kindWord(type), c.kind) << c.code;
  }
  // Covers the gaps between the valid codes as well as values below and above them.
  for (int code : {-1, 1, 3, 6, 9, 255, 32767}) {
    EXPECT_FALSE(isValidTypeCode(code)) << code;
  }
  // TypeCode has a fixed underlying type, so casting a number that is no enumerator is well
  // defined and can be used to reach the fallback results.
  for (int code : {1, 3, 6, 9}) {
    EXPECT_EQ(typeName(static_cast<TypeCode>(code)), "") << code;
    EXPECT_EQ(kindWord(static_cast<TypeCode>(code)), 0) << code;
  }
}

TEST_F(ValueHostDate, TypedDefaults) {
  useDefaults();
  struct Case {
    // Holds the factory and not a finished value, so that each default is made inside the loop.
    std::function<Value()> make;
    TypeCode type;
    std::int32_t number;
    std::string text;
  };
  const std::vector<Case> cases = {
      {BooleanValue, TypeCode::Boolean, 0, "0"},
      {DateValue, TypeCode::Date, 36525, "01/01/00"},
      {IntegerValue, TypeCode::Integer, 0, "0"},
      {MoneyValue, TypeCode::Money, 0, "$0.00"},
      {StringValue, TypeCode::String, 0, ""},
      {TimeValue, TypeCode::Time, 0, "00:00:00"},
  };
  for (const Case& c : cases) {
    const Value value = c.make();
    EXPECT_EQ(value.type(), c.type) << c.text;
    EXPECT_EQ(value.number(), c.number) << c.text;
    EXPECT_EQ(value.asText(info()), c.text) << c.text;
    // The one-argument constructor must give the same default as the factory. A non-STRING value
    // also has to leave its text empty.
    const Value plain(c.type);
    EXPECT_EQ(plain.number(), c.number) << c.text;
    EXPECT_EQ(plain.text(), "") << c.text;
  }
}

// DateValue() takes no country settings, so the order chosen here must make no difference. Read
// year first, "01-01-00" would have day 0 and give no date instead of 36525.
TEST_F(ValueHostDate, FreshDateIgnoresHostOrder) {
  for (std::uint16_t order : {0, 1, 2}) {
    use(order, '.');
    EXPECT_EQ(DateValue().dayNumber(), 36525) << order;
    EXPECT_EQ(Value(TypeCode::Date).dayNumber(), 36525) << order;
  }
}

// One source value assigned to one receiver type.
struct Conversion {
  // Names the pair in failure messages, as source>receiver.
  std::string label;
  Value source;
  TypeCode receiver;
  std::int32_t number;  // the receiver's number, for a non-STRING receiver
  std::string text;     // the receiver's text, for a STRING receiver
};

// Builds the rows for EveryConversionPair. The field that does not apply to a row's receiver is
// filled with 0 or an empty text; for a STRING receiver the number is not compared at all.
std::vector<Conversion> conversionTable() {
  using T = TypeCode;
  const Value yes = booleanOf(true);
  const Value no = booleanOf(false);
  const Value newYear(T::Date, 36525);
  // All 16 bits are set, so a step through a signed 16-bit number would show up as -1.
  const Value lastDay(T::Date, 65535);
  const Value noDate(T::Date, 0);
  // Too big for a day number: 70000 - 65536 leaves 4464 in a DATE, while the other number types
  // keep it whole.
  const Value int70000(T::Integer, 70000);
  // One day and one hour in seconds, so a TIME receiver keeps 90000 - 86400 = 3600.
  const Value int90000(T::Integer, 90000);
  const Value money(T::Money, 1205);
  // Digits followed by letters separate the parsers: the leading number is 12, as money it is 1200
  // cents, and as a date or a time it gives 0.
  const Value text12AB(T::String, "12AB");
  // 3723 seconds are 1 hour, 2 minutes and 3 seconds, so a swap of the parts would be visible in
  // the text.
  const Value time(T::Time, 3723);
  return {
      // BOOLEAN to each type.
      {"true>BOOLEAN", yes, T::Boolean, 1, ""},
      {"true>DATE", yes, T::Date, 1, ""},
      {"true>INTEGER", yes, T::Integer, 1, ""},
      {"true>MONEY", yes, T::Money, 1, ""},
      {"true>STRING", yes, T::String, 0, "1"},
      {"true>TIME", yes, T::Time, 1, ""},
      {"false>STRING", no, T::String, 0, "0"},
      {"false>INTEGER", no, T::Integer, 0, ""},
      // DATE: the day number, never sign-extended.
      {"date>BOOLEAN", newYear, T::Boolean, 1, ""},
      {"date>DATE", newYear, T::Date, 36525, ""},
      {"date>INTEGER", newYear, T::Integer, 36525, ""},
      {"date>MONEY", newYear, T::Money, 36525, ""},
      {"date>STRING", newYear, T::String, 0, "01/01/00"},
      {"date>TIME", newYear, T::Time, 36525, ""},
      {"lastDay>INTEGER", lastDay, T::Integer, 65535, ""},
      {"lastDay>STRING", lastDay, T::String, 0, "06/05/79"},
      {"noDate>STRING", noDate, T::String, 0, "00/00/00"},
      {"noDate>BOOLEAN", noDate, T::Boolean, 0, ""},
      // INTEGER.
      {"70000>BOOLEAN", int70000, T::Boolean, 1, ""},
      {"70000>DATE", int70000, T::Date, 4464, ""},  // low 16 bits
      {"70000>INTEGER", int70000, T::Integer, 70000, ""},
      {"70000>MONEY", int70000, T::Money, 70000, ""},
      {"70000>STRING", int70000, T::String, 0, "70000"},
      {"90000>TIME", int90000, T::Time, 3600, ""},
      {"-90000>TIME", Value(T::Integer, -90000), T::Time, -3600, ""},
      {"-5>TIME", Value(T::Integer, -5), T::Time, -5, ""},
      {"-1>DATE", Value(T::Integer, -1), T::Date, 65535, ""},
      {"-3>STRING", Value(T::Integer, -3), T::String, 0, "-3"},
      {"0>BOOLEAN", Value(T::Integer, 0), T::Boolean, 0, ""},
      {"-7>BOOLEAN", Value(T::Integer, -7), T::Boolean, 1, ""},
      // MONEY: a count of cents.
      {"money>BOOLEAN", money, T::Boolean, 1, ""},
      {"money>DATE", money, T::Date, 1205, ""},
      {"money>INTEGER", money, T::Integer, 1205, ""},
      {"money>MONEY", money, T::Money, 1205, ""},
      {"money>STRING", money, T::String, 0, "$12.05"},
      {"money>TIME", money, T::Time, 1205, ""},
      {"negativeMoney>STRING", Value(T::Money, -105), T::String, 0, "-$1.05"},
      // STRING: the leading decimal number, or the type's own text form.
      {"12AB>BOOLEAN", text12AB, T::Boolean, 1, ""},
      {"12AB>DATE", text12AB, T::Date, 0, ""},
      {"12AB>INTEGER", text12AB, T::Integer, 12, ""},
      {"12AB>MONEY", text12AB, T::Money, 1200, ""},
      {"12AB>STRING", text12AB, T::String, 0, "12AB"},
      {"12AB>TIME", text12AB, T::Time, 0, ""},
      {"TRUE>BOOLEAN", Value(T::String, "TRUE"), T::Boolean, 0, ""},
      {"TRUE>INTEGER", Value(T::String, "TRUE"), T::Integer, 0, ""},
      {"1>BOOLEAN", Value(T::String, "1"), T::Boolean, 1, ""},
      {"-3>BOOLEAN", Value(T::String, "-3"), T::Boolean, 1, ""},
      {" -3>INTEGER", Value(T::String, " \t-3"), T::Integer, -3, ""},
      {"date text>DATE", Value(T::String, "12/25/93"), T::Date, 34327, ""},
      {"time text>TIME", Value(T::String, "12:30:15"), T::Time, 45015, ""},
      {"long time text>TIME", Value(T::String, "25:00"), T::Time, 3600, ""},
      {"money text>MONEY", Value(T::String, "$12.5"), T::Money, 1205, ""},
      {"negative money text>MONEY", Value(T::String, "$-1.05"), T::Money, -105, ""},
      {"empty>DATE", Value(T::String, ""), T::Date, 0, ""},
      {"empty>MONEY", Value(T::String, ""), T::Money, 0, ""},
      {"empty>STRING", Value(T::String, ""), T::String, 0, ""},
      // TIME: the seconds.
      {"time>BOOLEAN", time, T::Boolean, 1, ""},
      {"time>DATE", time, T::Date, 3723, ""},
      {"time>INTEGER", time, T::Integer, 3723, ""},
      {"time>MONEY", time, T::Money, 3723, ""},
      {"time>STRING", time, T::String, 0, "01:02:03"},
      {"time>TIME", time, T::Time, 3723, ""},
      {"negative time>STRING", Value(T::Time, -5), T::String, 0, "00:00:-05"},
  };
}

TEST_F(ValueHostDate, EveryConversionPair) {
  useDefaults();
  for (const Conversion& c : conversionTable()) {
    // A full copy taken before the assignment, against which the source is compared afterwards.
    const Value before = c.source;
    Value receiver(c.receiver);
    receiver.assignFrom(c.source, info());
    EXPECT_EQ(receiver.type(), c.receiver) << c.label;
    if (c.receiver == TypeCode::String) {
      EXPECT_EQ(receiver.text(), c.text) << c.label;
      // Ties the two ways to a text together: asText must give what a STRING receiver stores under
      // the same country settings.
      EXPECT_EQ(receiver.text(), c.source.asText(info())) << c.label;
    } else {
      EXPECT_EQ(receiver.number(), c.number) << c.label;
    }
    // The source is left as it was.
    EXPECT_EQ(c.source.type(), before.type()) << c.label;
    EXPECT_EQ(c.source.number(), before.number()) << c.label;
    EXPECT_EQ(c.source.text(), before.text()) << c.label;
  }
}

// Constructing from a number or a text must convert just as assignment does. So 90000 seconds wrap
// to one hour, 70000 as a DATE keeps its low 16 bits, and 5 as a MONEY means 5 cents.
TEST_F(ValueHostDate, NumberAndTextConstructorsConvert) {
  useDefaults();
  EXPECT_EQ(Value(TypeCode::Money, 5).asText(info()), "$0.05");
  EXPECT_EQ(Value(TypeCode::Money, 150).asNumber(), 150);
  EXPECT_EQ(Value(TypeCode::Time, 90000).asText(info()), "01:00:00");
  EXPECT_EQ(Value(TypeCode::Date, 70000).dayNumber(), 4464);
  EXPECT_EQ(Value(TypeCode::String, 42).text(), "42");
  EXPECT_EQ(Value(TypeCode::Integer, "12AB", info()).number(), 12);
  EXPECT_EQ(Value(TypeCode::Money, "$.50", info()).number(), 50);
  // An absent text converts like the empty text: a DATE then has no date.
  EXPECT_EQ(Value(TypeCode::Date, std::string_view{}).dayNumber(), 0);
  EXPECT_EQ(Value(TypeCode::String, std::string_view{}).text(), "");

  Value value(TypeCode::Integer);
  // Both assign methods return the receiver itself, not a copy, so calls can be chained.
  EXPECT_EQ(&value.assignInteger(-9), &value);
  EXPECT_EQ(value.number(), -9);
  EXPECT_EQ(&value.assignText("77", info()), &value);
  EXPECT_EQ(value.number(), 77);
  EXPECT_EQ(value.asText(info()), "77");
}

// A DATE stores only its day number; the order comes in when a text is read or made. That is why
// day 34327 can be read from "25.12.93" and, after the next use(), shown as "93.12.25".
TEST_F(ValueHostDate, DatesFollowHostOrder) {
  use(1, '.');
  Value text(TypeCode::String);
  text.assignFrom(DateValue(), info());
  EXPECT_EQ(text.text(), "01.01.00");
  EXPECT_EQ(Value(TypeCode::Date, "25.12.93", info()).dayNumber(), 34327);
  // Day 0 has no calendar date but still gets a text of zeros with the country's separator.
  EXPECT_EQ(Value(TypeCode::Date, 0).asText(info()), "00.00.00");

  use(2, '.');
  EXPECT_EQ(Value(TypeCode::Date, 34327).asText(info()), "93.12.25");
  EXPECT_EQ(Value(TypeCode::Date, "93.12.25", info()).dayNumber(), 34327);

  use(0, '/');
  EXPECT_EQ(DateValue().asText(info()), "01/01/00");
}

// Words are stored low byte first: the default date 36525 is 0x8EAD and appears as AD 8E. A DATE
// fills two payload bytes and leaves the rest zero, while a negative TIME fills all four, as the
// two values made from -1 show.
TEST(ValueImage, Images) {
  struct Case {
    std::string label;
    Value value;
    Image image;
  };
  const std::vector<Case> cases = {
      {"false", BooleanValue(), {0x66, 0x25, 0, 0, 0, 0, 0, 0}},
      {"true", booleanOf(true), {0x66, 0x25, 0, 0, 1, 0, 0, 0}},
      {"default date", DateValue(), {0x62, 0x25, 2, 0, 0xAD, 0x8E, 0, 0}},
      {"last day", Value(TypeCode::Date, 65535), {0x62, 0x25, 2, 0, 0xFF, 0xFF, 0, 0}},
      {"date from -1", Value(TypeCode::Date, -1), {0x62, 0x25, 2, 0, 0xFF, 0xFF, 0, 0}},
      {"integer", Value(TypeCode::Integer, 0x12345678),
       {0x5E, 0x25, 4, 0, 0x78, 0x56, 0x34, 0x12}},
      {"negative integer", Value(TypeCode::Integer, -2),
       {0x5E, 0x25, 4, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"money", Value(TypeCode::Money, 1205), {0x5A, 0x25, 5, 0, 0xB5, 0x04, 0, 0}},
      {"time", Value(TypeCode::Time, 3723), {0x52, 0x25, 8, 0, 0x8B, 0x0E, 0, 0}},
      {"negative time", Value(TypeCode::Time, -1), {0x52, 0x25, 8, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      // A STRING has no image of its own: no kind word and no payload.
      {"string", Value(TypeCode::String, "ABC"), {0, 0, 7, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.image(), c.image) << c.label;
    // Cut from the expected image, so payloadBytes() and image() are held to the same bytes.
    const std::array<std::uint8_t, 4> payload = {c.image[4], c.image[5], c.image[6], c.image[7]};
    EXPECT_EQ(c.value.payloadBytes(), payload) << c.label;
  }
}

// The first text is long and the second short, so the new text must be written over the old one.
// Comparing the address of the characters proves it, since the contents would be equal either way.
TEST(ValueString, ShorterTextIsCopiedInPlace) {
  Value value(TypeCode::String, "A LONGER TEXT THAN THE NEXT ONE");
  const char* storage = value.text().data();
  value.assignText("SHORT");
  EXPECT_EQ(value.text(), "SHORT");
  EXPECT_EQ(value.text().size(), 5u);
  EXPECT_EQ(value.text().data(), storage);
  // The empty text is never longer than the old one, so it takes the in-place path too.
  value.assignText("");
  EXPECT_EQ(value.text(), "");
}

// The new text is longer than the 5 characters held, which sends storeText down its other branch.
TEST(ValueString, LongerTextReplacesTheOld) {
  Value value(TypeCode::String, "SHORT");
  const std::string longer = "A TEXT LONGER THAN THE FIRST";
  value.assignText(longer);
  EXPECT_EQ(value.text(), longer);
}

TEST(ValueString, LongTextsAreCopiedWhole) {
  // Far longer than the short texts used elsewhere, to show that no fixed length limit cuts the
  // copy.
  const std::string longText(1000, 'X');
  Value source(TypeCode::String, longText);
  Value receiver(TypeCode::String, "OLD");
  receiver.assignFrom(source);
  EXPECT_EQ(receiver.text(), longText);
  // The joined string is a temporary that lives until the end of the full expression, so the view
  // given to the constructor stays valid. The 300 spaces after the digit are ignored.
  EXPECT_EQ(Value(TypeCode::Integer, "7" + std::string(300, ' ')).number(), 7);
}

// After an assignment each value must own its characters. The addresses differ, and changing the
// first value leaves the second as it was.
TEST(ValueString, TextsAreNeverShared) {
  Value first(TypeCode::String, "SHARED?");
  Value second(TypeCode::String);
  second.assignFrom(first);
  EXPECT_NE(first.text().data(), second.text().data());
  first.assignText("CHANGED");
  EXPECT_EQ(second.text(), "SHARED?");
}

TEST(ValueString, AssigningFromItselfKeepsTheText) {
  Value value(TypeCode::String, "HELLO WORLD");
  // Source and receiver are the same object here, which assignFrom answers by returning before it
  // stores anything.
  value.assignFrom(value);
  EXPECT_EQ(value.text(), "HELLO WORLD");
  // This is not caught by that check, because the text is first copied into a temporary source.
  value.assignText(value.text());
  EXPECT_EQ(value.text(), "HELLO WORLD");
  // The view starts at the W, inside the storage about to be overwritten; the temporary copy is
  // what keeps the characters intact while they are moved to the front.
  value.assignText(std::string_view(value.text()).substr(6));
  EXPECT_EQ(value.text(), "WORLD");
}

}  // namespace
}  // namespace zolc
