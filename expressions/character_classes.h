// What the expression scans ask of a character, in one table: whether it is
// a letter, a name character (letter, digit or "_"), an operator character
// (one that begins an operator of the expression table, which checks it) or
// a quote.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zolc {

enum CharacterClass : std::uint8_t { LetterClass = 1, NameCharacterClass = 2, OperatorCharacterClass = 4, QuoteClass = 8 };

constexpr std::array<std::uint8_t, 256> makeCharacterClasses() {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t bits = 0;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) bits |= LetterClass | NameCharacterClass;
    if ((c >= '0' && c <= '9') || c == '_') bits |= NameCharacterClass;
    if (c == '"') bits |= QuoteClass;
    classes[static_cast<std::size_t>(c)] = bits;
  }
  for (const char c : std::string_view("!%&()*+-/<>=^|")) classes[static_cast<unsigned char>(c)] |= OperatorCharacterClass;
  return classes;
}

inline constexpr std::array<std::uint8_t, 256> characterClasses = makeCharacterClasses();

constexpr std::uint8_t characterClassOf(char c) { return characterClasses[static_cast<unsigned char>(c)]; }

// One of the fourteen characters that begin operators: "!%&()*+-/<>=^|".
constexpr bool isOperatorCharacter(char c) { return (characterClassOf(c) & OperatorCharacterClass) != 0; }
// A letter of the English alphabet, either case: what a name begins with.
constexpr bool isAsciiLetter(char c) { return (characterClassOf(c) & LetterClass) != 0; }

// A letter, digit or "_": what a name is made of after its first letter.
constexpr bool isNameCharacter(char c) { return (characterClassOf(c) & NameCharacterClass) != 0; }

}  // namespace zolc
