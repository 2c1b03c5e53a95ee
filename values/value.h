// Value: one typed datum of the language.
//
// A Value never changes its type after construction; assigning any other value
// converts it to the receiving type by the language's rules.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/country.h"

namespace zolc {

enum class TypeCode : std::int16_t {
  Boolean = 0,
  Date = 2,
  Integer = 4,
  Money = 5,
  String = 7,
  Time = 8,
};

// True for the six type codes; false for 1, 3, 6 and anything else.
bool isValidTypeCode(int code);
// The declaration keyword of a type ("BOOLEAN" ...), empty for an invalid code.
std::string_view typeName(TypeCode type);

// Kind words that precede a non-STRING value's image in the program file.
inline constexpr std::uint16_t BooleanKindWord = 0x2566;
inline constexpr std::uint16_t DateKindWord = 0x2562;
inline constexpr std::uint16_t IntegerKindWord = 0x255E;
inline constexpr std::uint16_t MoneyKindWord = 0x255A;
inline constexpr std::uint16_t TimeKindWord = 0x2552;
// The kind word of a type; 0 for STRING (which has no image) and invalid codes.
std::uint16_t kindWord(TypeCode type);

class Value {
 public:
  // A value of the type holding the type's default.
  explicit Value(TypeCode type);
  // The type's default, then converted from an INTEGER holding number.
  Value(TypeCode type, std::int32_t number);
  // The type's default, then converted from a STRING holding text.
  Value(TypeCode type, std::string_view text, const CountryInfo& country = CountryInfo{});

  TypeCode type() const { return type_; }

  // Converts source to this value's type and stores it. Dates in text form
  // follow the country settings given (the defaults when none are).
  Value& assignFrom(const Value& source, const CountryInfo& country = CountryInfo{});
  Value& assignInteger(std::int32_t number);
  Value& assignText(std::string_view text, const CountryInfo& country = CountryInfo{});
  void setDefault();

  // Payload readers. number(): INTEGER, MONEY (cents), TIME (seconds), DATE (day
  // number), BOOLEAN (0/1). text(): the STRING's text ("" when none).
  std::int32_t number() const { return number_; }
  std::uint16_t dayNumber() const;
  const std::string& text() const { return text_; }

  // The 4 payload bytes as written to the program file (unused bytes zero).
  std::array<std::uint8_t, 4> payloadBytes() const;
  // The 8-byte image of a non-STRING value: kind word, type code, payload.
  std::array<std::uint8_t, 8> image() const;

  // The text form of this value (as a STRING receiver would get it).
  std::string asText(const CountryInfo& country = CountryInfo{}) const;
  // The number form of this value (as a non-STRING receiver would get it).
  std::int32_t asNumber() const;

 private:
  // The second half of assignFrom, once the source is a number or a text:
  // stores it by this value's type.
  void storeNumber(std::int32_t number);
  void storeFromText(std::string_view text, const CountryInfo& country);
  // A STRING's text: copied over the old one when it fits, else a new copy.
  void storeText(std::string_view text);

  TypeCode type_;
  std::int32_t number_ = 0;  // BOOLEAN 0/1, DATE day number, INTEGER, MONEY cents, TIME seconds
  std::string text_;         // STRING only
};

// The typed defaults, as the declaration of a variable of each type makes them.
Value BooleanValue();
Value DateValue();
Value IntegerValue();
Value MoneyValue();
Value StringValue();
Value TimeValue();

}  // namespace zolc
