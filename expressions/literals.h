// Literals and the predefined constants.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/country.h"
#include "values/value.h"

namespace zolc {

struct PredefinedConstant {
  std::string_view name;
  std::int32_t value;
};

inline constexpr std::size_t PredefinedConstantCount = 38;
// In ascending byte order of the names.
extern const std::array<PredefinedConstant, PredefinedConstantCount> predefinedConstants;

// The 1-based position of the constant whose name equals the whole text, or 0.
int findConstant(std::string_view name);

struct Literal {
  TypeCode type = TypeCode::Integer;  // INTEGER or STRING
  std::int32_t number = 0;            // INTEGER
  std::string_view text;              // STRING: the text between the quotes, in the operand
};

// True when operand is a literal; fills result, whose text views operand.
bool classifyLiteral(std::string_view operand, const Country& country, Literal& result);

// The lengths (bit n: some name has n characters) and the characters of the
// constants' names, for a quick test inline where names are checked, which
// rules out most before the constant lookup (labels-l 208 K instructions,
// 1.3 %; variables-l 0.9 %).
extern const std::uint64_t constantNameLengths;
extern const std::array<bool, 256> constantNameCharacters;

// False when no constant can have this name: its length or one of its
// characters is in no constant's name. A quick test before findConstant.
inline bool mayNameConstant(std::string_view name) {
  if (name.size() >= 64 || (constantNameLengths >> name.size() & 1) == 0) return false;
  for (const char c : name) {
    if (!constantNameCharacters[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

}  // namespace zolc
