/*
 * Converts text between the client's UTF-8 and the bytes of a single-byte page, and picks the
 * upper-case table that goes with the page. One table of 128 characters serves both directions for
 * code page 437: indexed by byte towards UTF-8, searched by character towards bytes. Latin-1 needs
 * no table, as its byte values are the code points themselves. With Utf8 both conversions copy
 * their input unchanged.
 */
#include "tools/lsp/code_page.h"

#include <algorithm>
#include <cctype>

#include "tools/lsp/text_positions.h"

namespace zolc::lsp {

namespace {

// The characters of code page 437 at bytes 128 to 255 (below 128 it is ASCII).
constexpr std::array<char16_t, 128> Cp437UpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// A single byte, so a replaced character still counts as one; converting back gives '?', not the
// character lost.
constexpr unsigned char Unrepresentable = '?';

// Writes one to three bytes, enough for the callers here: their code points come from a Latin-1
// byte or the table above, all below 0x10000. For example 0xC7 becomes C3 87, and 0x2591 becomes
// E2 96 91.
void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// For the single-byte pages only: any page but Latin1 is looked up in the 437 table. U+00E9 stands
// at index 2 there and gives 0x82, while in Latin1 it gives 0xE9.
unsigned char byteOf(char32_t codePoint, CodePage page) {
  if (codePoint < 0x80) return static_cast<unsigned char>(codePoint);
  if (page == CodePage::Latin1) return codePoint <= 0xFF ? static_cast<unsigned char>(codePoint) : Unrepresentable;
  const auto* found = std::find(Cp437UpperHalf.begin(), Cp437UpperHalf.end(), codePoint);
  if (found == Cp437UpperHalf.end()) return Unrepresentable;
  return static_cast<unsigned char>(0x80 + (found - Cp437UpperHalf.begin()));
}

// Latin-1's small letters from 0xE0 on have their capitals 0x20 below; the
// division sign 0xF7, and 0xDF and 0xFF (whose capitals the page lacks), have none.
std::array<unsigned char, 256> latin1Table(const std::array<unsigned char, 256>& ascii) {
  // Only the entries below 128 survive from the table passed in; the upper half is rebuilt, first
  // with each byte as its own capital, then with the letters that have one, such as 0xE9 to 0xC9.
  std::array<unsigned char, 256> table = ascii;
  for (int byte = 128; byte < 256; ++byte) table[static_cast<std::size_t>(byte)] = static_cast<unsigned char>(byte);
  for (int byte = 0xE0; byte <= 0xFE; ++byte) {
    if (byte != 0xF7) table[static_cast<std::size_t>(byte)] = static_cast<unsigned char>(byte - 0x20);
  }
  return table;
}

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts keep bytes above 127 from reaching std::tolower as negative values, which is undefined.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::optional<CodePage> codePageNamed(std::string_view name) {
  for (std::string_view utf8 : {"utf-8", "utf8"}) {
    if (equalsIgnoringCase(name, utf8)) return CodePage::Utf8;
  }
  for (std::string_view cp437 : {"cp437", "ibm437", "437"}) {
    if (equalsIgnoringCase(name, cp437)) return CodePage::Cp437;
  }
  for (std::string_view latin1 : {"latin1", "iso-8859-1", "latin-1"}) {
    if (equalsIgnoringCase(name, latin1)) return CodePage::Latin1;
  }
  return std::nullopt;
}

std::string compiledBytes(std::string_view utf8, CodePage page) {
  if (page == CodePage::Utf8) return std::string(utf8);
  std::string bytes;
  // An upper bound: a character takes at least one byte of UTF-8 and gives exactly one here.
  bytes.reserve(utf8.size());
  while (!utf8.empty()) {
    const DecodedCharacter character = decodeCharacter(utf8);
    bytes += static_cast<char>(byteOf(character.codePoint, page));
    // Steps over the whole character, so the two bytes C3 A9 give one byte, 0x82 in code page 437.
    utf8.remove_prefix(character.length);
  }
  return bytes;
}

std::string utf8Text(std::string_view bytes, CodePage page) {
  if (page == CodePage::Utf8) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0x82 would be negative, pass the test below 0x80 and
    // miss the table.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 || page == CodePage::Latin1) {
      appendUtf8(text, byte);
    } else {
      appendUtf8(text, Cp437UpperHalf[byte - 0x80]);
    }
  }
  return text;
}

Country countryFor(CodePage page, const Country& processCountry) {
  // Works on a copy, so the process's settings stay as they are for documents in other pages.
  Country country = processCountry;
  switch (page) {
    case CodePage::Utf8:
      break;
    case CodePage::Cp437:
      country.applyBuiltInAccentTable();
      break;
    case CodePage::Latin1:
      country.setUpperCaseTable(latin1Table(country.upperCaseTable()));
      break;
  }
  return country;
}

}  // namespace zolc::lsp
