/*
 * Builds a table of a script's labels and variables from its model, with the places where each is
 * named. The constructor first makes a symbol for each variable and label of the model, then ties
 * the model's names to them, adding symbols for labels that are jumped to but not defined. Last it
 * groups the name indices by symbol in one shared array, where a symbol's names are the nameCount
 * entries from firstName on. The lookups read these tables and change nothing.
 */
#include "tools/lsp/script_index.h"

#include <algorithm>
#include <unordered_map>

#include "expressions/text_routines.h"
#include "tools/common/diagnostic_places.h"

namespace zolc::lsp {

namespace {

bool isVariableRole(NameRole role) {
  return role == NameRole::Declaration || role == NameRole::Read || role == NameRole::Write ||
         role == NameRole::ReadWrite;
}

bool isLabelRole(NameRole role) { return role == NameRole::LabelDefinition || role == NameRole::JumpTarget; }

// Names count only up to MaxNameLength, so two that differ later are the same name.
std::string_view significant(std::string_view name) { return name.substr(0, MaxNameLength); }

}  // namespace

ScriptIndex::ScriptIndex(const ScriptModel& model, std::string_view source, const Country& country)
    : model_(model) {
  symbols_.reserve(model.variables.size() + model.labels.size());
  for (const ModelVariable& variable : model.variables) {
    // A name's target is an index into the model's variables, so this table turns it into an index
    // into symbols_; labelSymbols_ does the same for labels.
    variableSymbols_.push_back(static_cast<std::uint32_t>(symbols_.size()));
    Symbol& symbol = symbols_.emplace_back();
    symbol.kind = SymbolKind::Variable;
    symbol.name = variable.name;
    symbol.definition = variable.declaration;
    symbol.predeclared = variable.predeclared;
    symbol.type = variable.type;
    symbol.number = variable.number;
    symbol.dimensionCount = variable.dimensionCount;
    for (int i = 0; i < variable.dimensionCount && i < 3; ++i) {
      symbol.bounds[i] = variable.bounds[static_cast<std::size_t>(i)];
      // A bound is the highest subscript and 0 counts too: bounds 4 and 2 multiply the count by 5
      // and then by 3.
      symbol.elementCount *= variable.bounds[static_cast<std::size_t>(i)] + 1;
    }
  }
  for (const ModelLabel& label : model.labels) {
    labelSymbols_.push_back(static_cast<std::uint32_t>(symbols_.size()));
    Symbol& symbol = symbols_.emplace_back();
    symbol.kind = SymbolKind::Label;
    symbol.name = label.name;
    symbol.definition = label.definition;
  }
  // Jumps to labels no line defines, by name.
  std::unordered_map<std::string_view, std::uint32_t> undefinedLabels;
  // Names start without a symbol, and those that are neither label nor variable, such as
  // functions, stay so.
  nameSymbols_.assign(model.names.size(), NoModelIndex);
  for (std::uint32_t index = 0; index < model.names.size(); ++index) {
    const ModelName& name = model.names[index];
    std::uint32_t symbol = NoModelIndex;
    if (isVariableRole(name.role) && name.target < variableSymbols_.size()) {
      symbol = variableSymbols_[name.target];
    } else if (isLabelRole(name.role) && name.target < labelSymbols_.size()) {
      symbol = labelSymbols_[name.target];
    } else if (name.role == NameRole::JumpTarget && name.span.end <= source.size()) {
      // The name is brought to the compiler's form and cut to its significant length, so that
      // jumps to one missing label share a symbol however they are written.
      std::string written(significant(tools::compilerName(source.substr(name.span.begin, name.span.size()), country)));
      if (written.empty()) continue;
      const auto found = undefinedLabels.find(written);
      if (found != undefinedLabels.end()) {
        symbol = found->second;
      } else {
        // An index is kept rather than a pointer, because these symbols come on top of the
        // reserved space and symbols_ may move as it grows.
        symbol = static_cast<std::uint32_t>(symbols_.size());
        Symbol& undefined = symbols_.emplace_back();
        undefined.kind = SymbolKind::Label;
        // The text is stored before the map gets its key: the key is a view, and `written` ends
        // with this pass of the loop.
        undefined.name = undefinedLabelNames_.emplace_back(std::move(written));
        undefinedLabels.emplace(undefined.name, symbol);
      }
    }
    if (symbol == NoModelIndex) continue;
    nameSymbols_[index] = symbol;
    ++symbols_[symbol].nameCount;
  }
  // Each symbol's names in one list: counted above, placed in document order here.
  std::uint32_t next = 0;
  // Counts of 2, 0 and 3 give firstName 0, 2 and 2 and a total of 5. nameCount goes back to zero
  // because the next loop uses it as the place to write, and it ends at the same count.
  for (Symbol& symbol : symbols_) {
    symbol.firstName = next;
    next += symbol.nameCount;
    symbol.nameCount = 0;
  }
  namesBySymbol_.resize(next);
  for (std::uint32_t index = 0; index < nameSymbols_.size(); ++index) {
    if (nameSymbols_[index] == NoModelIndex) continue;
    Symbol& symbol = symbols_[nameSymbols_[index]];
    namesBySymbol_[symbol.firstName + symbol.nameCount++] = index;
  }
  for (Symbol& symbol : symbols_) {
    // The check leaves out symbols whose definition is not a name in the script, which therefore
    // get no line here.
    if (symbol.definition < model.names.size()) {
      symbol.definitionLine = tools::physicalLineOf(model, model.names[symbol.definition].span.begin);
    }
  }
}

const Symbol* ScriptIndex::symbolOfName(std::uint32_t name) const {
  if (name >= nameSymbols_.size() || nameSymbols_[name] == NoModelIndex) return nullptr;
  return &symbols_[nameSymbols_[name]];
}

const Symbol* ScriptIndex::symbolAt(std::uint32_t offset) const { return symbolOfName(model_.nameAt(offset)); }

const Symbol* ScriptIndex::find(SymbolKind kind, std::string_view name) const {
  for (const Symbol& symbol : symbols_) {
    // The comparison is exact in case, so the caller passes an upper-cased name, as renameRefusal
    // does. Labels that are only jumped to are found as well, so a rename to such a name is
    // refused.
    if (symbol.kind == kind && significant(symbol.name) == significant(name)) return &symbol;
  }
  return nullptr;
}

}  // namespace zolc::lsp
