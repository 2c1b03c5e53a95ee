// The labels and variables of a script and every place that names them, as
// the compile's script model records them: the variables the compile made
// (the predeclared ones first), the labels the script defines, and the
// names that refer to them. A jump to a label that no line defines makes a
// label of its own without a definition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/country.h"
#include "context/script_model.h"
#include "values/value.h"

namespace zolc::lsp {

enum class SymbolKind { Label, Variable };

struct Symbol {
  SymbolKind kind = SymbolKind::Variable;
  std::string_view name;  // as the compiler keeps it: upper case, no blanks (held by the model or the index)
  // Its names are ScriptIndex::namesOf: [firstName, firstName + nameCount) of the index's list.
  std::uint32_t firstName = 0;
  std::uint32_t nameCount = 0;
  std::uint32_t definition = NoModelIndex;  // the name that defines it: its label line, its declaration
  // The physical line (1-based) of the definition; 0 for a predeclared
  // variable or a label no line defines.
  int definitionLine = 0;
  bool predeclared = false;
  // Variables: the type and the shape as declared.
  TypeCode type = TypeCode::Integer;
  int number = 0;  // variable number, in the order pass 1 creates them
  int dimensionCount = 0;
  std::int16_t bounds[3] = {0, 0, 0};
  std::int64_t elementCount = 1;
};

class ScriptIndex {
 public:
  // model: what a compile of source (the bytes the compiler saw) recorded;
  // country upper-cases the names of labels no line defines. The model must
  // outlive the index.
  ScriptIndex(const ScriptModel& model, std::string_view source, const Country& country);

  const std::vector<Symbol>& symbols() const { return symbols_; }
  // The model's names of a symbol (indexes into its names), in document order.
  std::span<const std::uint32_t> namesOf(const Symbol& symbol) const {
    return std::span<const std::uint32_t>(namesBySymbol_).subspan(symbol.firstName, symbol.nameCount);
  }
  // The symbol named at source offset (a name's end included), or null.
  const Symbol* symbolAt(std::uint32_t offset) const;
  // The symbol of kind named name; names agree in their first 32 characters.
  const Symbol* find(SymbolKind kind, std::string_view name) const;
  const ScriptModel& model() const { return model_; }

 private:
  const Symbol* symbolOfName(std::uint32_t name) const;

  const ScriptModel& model_;
  std::vector<Symbol> symbols_;
  // The symbol of each model variable and label; of each name, when it names one.
  std::vector<std::uint32_t> variableSymbols_;
  std::vector<std::uint32_t> labelSymbols_;
  std::vector<std::uint32_t> nameSymbols_;
  // Every symbol's names, one symbol after another.
  std::vector<std::uint32_t> namesBySymbol_;
  // The names of labels no line defines (the model keeps the others'); a
  // deque, so that the symbols' views stay put as it grows.
  std::deque<std::string> undefinedLabelNames_;
};

}  // namespace zolc::lsp
