/*
 * Converts values between the six types and lays them out as bytes. An assignment brings the
 * source to a number or a text and then stores that by the receiver's rules, so no routine per
 * pair of types is needed. STRING keeps its payload in text_, the other types in number_.
 * assignInteger and assignText wrap their argument in a temporary Value and go through assignFrom,
 * so they follow the same rules.
 */
#include "values/value.h"

#include "values/date_time_money.h"

namespace zolc {

namespace {

// A day within a day: the remainder keeps the sign of the seconds.
std::int32_t withinDay(std::int32_t seconds) { return seconds % 86400; }

// Puts the low byte first whatever the byte order of the machine: 0x2566 becomes 66 25. The caller
// must provide room for two bytes.
void putWord(std::uint8_t* out, std::uint16_t word) {
  out[0] = static_cast<std::uint8_t>(word & 0xFFu);
  out[1] = static_cast<std::uint8_t>(word >> 8);
}

}  // namespace

// Takes a plain int so that a raw code can be tested before it is cast to TypeCode.
bool isValidTypeCode(int code) {
  switch (code) {
    case 0:
    case 2:
    case 4:
    case 5:
    case 7:
    case 8:
      return true;
    default:
      return false;
  }
}

std::string_view typeName(TypeCode type) {
  switch (type) {
    case TypeCode::Boolean:
      return "BOOLEAN";
    case TypeCode::Date:
      return "DATE";
    case TypeCode::Integer:
      return "INTEGER";
    case TypeCode::Money:
      return "MONEY";
    case TypeCode::String:
      return "STRING";
    case TypeCode::Time:
      return "TIME";
  }
  // Reached when a cast has produced a code outside the enumeration. Without a default case above,
  // compilers that check enum switches can report a newly added type.
  return {};
}

std::uint16_t kindWord(TypeCode type) {
  switch (type) {
    case TypeCode::Boolean:
      return BooleanKindWord;
    case TypeCode::Date:
      return DateKindWord;
    case TypeCode::Integer:
      return IntegerKindWord;
    case TypeCode::Money:
      return MoneyKindWord;
    case TypeCode::Time:
      return TimeKindWord;
    case TypeCode::String:
      break;
  }
  return 0;
}

Value::Value(TypeCode type) : type_(type) { setDefault(); }

// The number is taken in the type's own unit, without scaling: 1205 for a MONEY is $12.05.
Value::Value(TypeCode type, std::int32_t number) : Value(type) { assignInteger(number); }

Value::Value(TypeCode type, std::string_view text, const CountryInfo& country) : Value(type) {
  assignText(text, country);
}

void Value::setDefault() {
  text_ = std::string();
  switch (type_) {
    // The default is a real day, 36525, and not 0, which would mean no date.
    case TypeCode::Date:
      // Read directly, whatever the host date order.
      number_ = dayNumberFromText("01-01-00");
      break;
    case TypeCode::Money:
      number_ = parseMoney("0.00");
      break;
    default:
      number_ = 0;
      break;
  }
}

// The receiver's type picks the path first, then the source's. A MONEY of 1205 gives "$12.05" to a
// STRING but 1205 to an INTEGER. The country settings matter only where a date meets a text.
Value& Value::assignFrom(const Value& source, const CountryInfo& country) {
  // Every conversion of a value to its own type gives the value back.
  if (&source == this) return *this;
  if (type_ == TypeCode::String) {
    if (source.type_ == TypeCode::String) {
      storeText(source.text_);
    } else {
      storeText(source.asText(country));
    }
  } else if (source.type_ == TypeCode::String) {
    storeFromText(source.text_, country);
  } else {
    storeNumber(source.asNumber());
  }
  return *this;
}

Value& Value::assignInteger(std::int32_t number) {
  Value source(TypeCode::Integer);
  // The field is set directly because the constructor taking a number calls assignInteger itself
  // and would recurse without end.
  source.number_ = number;
  return assignFrom(source);
}

Value& Value::assignText(std::string_view text, const CountryInfo& country) {
  // The copy also keeps a view into this value's own text valid.
  Value source(TypeCode::String);
  // Set directly for the same reason: the constructor taking a text calls assignText.
  source.text_ = std::string(text);
  return assignFrom(source, country);
}

void Value::storeNumber(std::int32_t number) {
  switch (type_) {
    case TypeCode::Boolean:
      number_ = number != 0 ? 1 : 0;
      break;
    case TypeCode::Date:
      // Keeps the low 16 bits as a number from 0 to 65535: 70000 becomes 4464 and -1 becomes
      // 65535.
      number_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(number) & 0xFFFFu);
      break;
    case TypeCode::Integer:
    case TypeCode::Money:
      number_ = number;
      break;
    case TypeCode::Time:
      number_ = withinDay(number);
      break;
    case TypeCode::String:
      break;  // a STRING receiver takes the text form instead
  }
}

void Value::storeFromText(std::string_view text, const CountryInfo& country) {
  switch (type_) {
    case TypeCode::Boolean:
      number_ = leadingNumber(text) != 0 ? 1 : 0;
      break;
    case TypeCode::Date:
      number_ = dayNumberFromHostText(text, country);
      break;
    case TypeCode::Integer:
      number_ = leadingNumber(text);
      break;
    case TypeCode::Money:
      number_ = parseMoney(text);
      break;
    case TypeCode::Time:
      // parseTime has no upper limit, so "25:00" arrives as 90000 and is stored as 3600.
      number_ = withinDay(parseTime(text));
      break;
    case TypeCode::String:
      storeText(text);
      break;
  }
}

void Value::storeText(std::string_view text) {
  // The length of the old text decides, not its capacity: once a long text has been replaced by a
  // 5-character one, a 10-character text takes the other branch.
  if (text.size() <= text_.size()) {
    text_.assign(text);  // fits: copied over the old text in place
  } else {
    text_ = std::string(text);
  }
}

std::uint16_t Value::dayNumber() const {
  // A stored DATE already fits in 16 bits; for other types the mask drops the high bits.
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(number_) & 0xFFFFu);
}

std::array<std::uint8_t, 4> Value::payloadBytes() const {
  std::array<std::uint8_t, 4> bytes = {0, 0, 0, 0};
  const auto bits = static_cast<std::uint32_t>(number_);
  switch (type_) {
    case TypeCode::Boolean:
      bytes[0] = number_ != 0 ? 1 : 0;
      break;
    case TypeCode::Date:
      putWord(bytes.data(), dayNumber());
      break;
    case TypeCode::Integer:
    case TypeCode::Money:
    case TypeCode::Time:
      putWord(bytes.data(), static_cast<std::uint16_t>(bits & 0xFFFFu));
      // The low word comes first, so 0x12345678 is laid out as 78 56 34 12.
      putWord(bytes.data() + 2, static_cast<std::uint16_t>(bits >> 16));
      break;
    case TypeCode::String:
      break;
  }
  return bytes;
}

// Bytes 0 and 1 hold the kind word, 2 and 3 the type code, 4 to 7 the payload. A STRING yields
// only its type code, with zeros elsewhere.
std::array<std::uint8_t, 8> Value::image() const {
  std::array<std::uint8_t, 8> bytes{};
  putWord(bytes.data(), kindWord(type_));
  putWord(bytes.data() + 2, static_cast<std::uint16_t>(type_));
  const std::array<std::uint8_t, 4> payload = payloadBytes();
  for (std::size_t i = 0; i < payload.size(); ++i) bytes[4 + i] = payload[i];
  return bytes;
}

std::string Value::asText(const CountryInfo& country) const {
  switch (type_) {
    case TypeCode::Boolean:
      return number_ != 0 ? "1" : "0";
    case TypeCode::Date:
      return hostTextFromDayNumber(dayNumber(), country);
    case TypeCode::Integer:
      return std::to_string(number_);
    case TypeCode::Money:
      return formatMoney(number_);
    case TypeCode::String:
      return text_;
    case TypeCode::Time:
      return formatTime(number_);
  }
  return {};
}

std::int32_t Value::asNumber() const {
  // assignFrom does not come here for a STRING source but uses storeFromText, so "$12.05" becomes
  // 1205 in a MONEY while asNumber gives 0.
  if (type_ == TypeCode::String) return leadingNumber(text_);
  return number_;
}

Value BooleanValue() { return Value(TypeCode::Boolean); }
Value DateValue() { return Value(TypeCode::Date); }
Value IntegerValue() { return Value(TypeCode::Integer); }
Value MoneyValue() { return Value(TypeCode::Money); }
Value StringValue() { return Value(TypeCode::String); }
Value TimeValue() { return Value(TypeCode::Time); }

}  // namespace zolc
