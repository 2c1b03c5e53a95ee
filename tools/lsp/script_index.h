// The labels and variables of a script and every place that names them.
//
// Built from the bytes the compiler sees, with the compiler's own routines:
// each line is normalised and its keyword found as compileLine does;
// declarations are compiled (pass 1, on a scratch context of their own), so
// the types, shapes and names are the compiler's; names are checked and cut
// to 32 characters by its name check. Places are physical lines (1-based) and
// byte offsets in them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/country.h"
#include "tools/common/source_lines.h"
#include "values/value.h"

namespace zolc::lsp {

enum class SymbolKind { Label, Variable };

struct Occurrence {
  int line = 0;           // physical line, 1-based
  std::size_t begin = 0;  // byte offsets in that line
  std::size_t end = 0;
  bool definition = false;  // the label line or the declaration
};

struct Symbol {
  SymbolKind kind = SymbolKind::Variable;
  std::string name;  // as the compiler keeps it: upper case, no blanks, at most 32 characters
  std::vector<Occurrence> occurrences;  // in document order
  // The line of the label line or the declaration; 0 for a predeclared variable.
  int definitionLine = 0;
  bool predeclared = false;
  // Variables: the type and the shape as declared.
  TypeCode type = TypeCode::Integer;
  int number = 0;  // variable number, in the order pass 1 creates them
  int dimensionCount = 0;
  std::int16_t bounds[3] = {0, 0, 0};
  std::int32_t elementCount = 1;

  const Occurrence* definition() const;
};

class ScriptIndex {
 public:
  // lines must map the bytes the compiler sees; country upper-cases them.
  ScriptIndex(const tools::SourceLineMap& lines, const Country& country);

  const std::vector<Symbol>& symbols() const { return symbols_; }
  // The symbol with an occurrence that covers byte offset on line (its end included), or null.
  const Symbol* symbolAt(int line, std::size_t offset) const;
  const Symbol* find(SymbolKind kind, std::string_view name) const;

 private:
  std::vector<Symbol> symbols_;
};

// The part of a piece of line that the compiler reads: up to its first NUL.
std::string_view readPart(std::string_view piece);

// The name the compiler makes of a written name (upper-cased, blanks removed,
// cut to 32 characters), or empty when its name check refuses it.
std::string compilerName(std::string_view written, const Country& country);

// One word of a line outside quotes and comments: a run of characters that
// upper-case to letters, digits or '_'.
struct Word {
  std::size_t begin;
  std::size_t end;
};
// The words of raw line text, and where its statement text ends (a comment, or
// the end of the line, trailing blanks left out). Words that begin with a
// digit (numbers) or follow '@' (colour codes) are left out.
struct LineWords {
  std::vector<Word> words;
  std::size_t contentEnd = 0;
};
LineWords wordsOf(std::string_view raw, const Country& country);

// Whether raw text from offset on reads as a function call (the function's
// name and its parenthesis, blanks left out), as the expression converter reads it.
bool startsFunctionCall(std::string_view raw, std::size_t offset, const Country& country);
// The expression table row of that function, if it is one.
std::optional<int> functionCalledAt(std::string_view raw, std::size_t offset, const Country& country);

// The raw text as compileLine sees it once normalised.
std::string normalised(std::string_view raw, const Country& country);

}  // namespace zolc::lsp
