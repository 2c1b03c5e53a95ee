// The bytes a document is compiled as.
//
// The client sends text as Unicode. By default the server compiles its UTF-8
// bytes; a script kept in a single-byte code page (as the board's own editors
// write them) is compiled in that page instead, one byte per character, with
// that page's upper-case table for the letters above 127.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/country.h"

namespace zolc::lsp {

enum class CodePage { Utf8, Cp437, Latin1 };

// "utf-8", "cp437" or "latin1" (also "utf8", "ibm437", "437", "iso-8859-1"),
// in any letter case; nullopt for another name.
std::optional<CodePage> codePageNamed(std::string_view name);

// The UTF-8 text as the bytes to compile: unchanged for Utf8; otherwise one
// byte per character, '?' for a character the page does not have.
std::string compiledBytes(std::string_view utf8, CodePage page);
// Bytes of the page (a message's excerpt, say) as UTF-8. Utf8 bytes are
// passed on as they are.
std::string utf8Text(std::string_view bytes, CodePage page);

// The country settings a document of the page compiles with: those of the
// process (the locale's, as zolc uses them) for Utf8; for a code page the same
// with that page's upper-case table (code page 437's, or Latin-1's letters).
Country countryFor(CodePage page, const Country& processCountry);

}  // namespace zolc::lsp
