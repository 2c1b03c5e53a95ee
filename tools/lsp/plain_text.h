// Texts the server writes in Markdown (hover, documentation) shown where a
// client takes plain text (a completion's or a symbol's detail).
#pragma once

#include <string>
#include <string_view>

namespace zolc::lsp {

// The text without its code and emphasis marks: "`INC var` — ..." as "INC var — ...".
inline std::string plainText(std::string_view markdown) {
  std::string plain;
  for (const char c : markdown) {
    if (c != '`' && c != '*') plain += c;
  }
  return plain;
}

}  // namespace zolc::lsp
