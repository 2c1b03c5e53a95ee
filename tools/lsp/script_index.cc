#include "tools/lsp/script_index.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "base/country.h"
#include "base/diagnostics.h"
#include "expressions/expression_table.h"
#include "source/script_declarations.h"
#include "source/source_passes.h"
#include "statements/statement_dispatch.h"
#include "statements/statement_table.h"
#include "expressions/text_routines.h"

namespace zolc::lsp {

namespace {

bool isWordByte(char c, const Country& country) {
  const unsigned char upper = country.toUpper(static_cast<unsigned char>(c));
  return (upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9') || upper == '_';
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string upperCased(std::string_view raw, const Country& country) {
  std::string text(raw);
  return country.upperCase(text);
}

std::string wordName(std::string_view raw, const Word& word, const Country& country) {
  std::string name = upperCased(raw.substr(word.begin, word.end - word.begin), country);
  if (name.size() > MaxNameLength) name.resize(MaxNameLength);
  return name;
}

int keywordWordCount(const StatementEntry& entry) {
  return static_cast<int>(std::count(entry.keyword.begin(), entry.keyword.end(), ' '));
}

bool onlyBlanksBetween(std::string_view raw, std::size_t from, std::size_t to) {
  return std::all_of(raw.begin() + static_cast<std::ptrdiff_t>(from),
                     raw.begin() + static_cast<std::ptrdiff_t>(to), isBlank);
}

// Whether the words just before words[i] are the keyword of GOTO, GO TO, GOSUB
// or GO SUB, so that the rest of the statement is a label name.
bool followsJumpKeyword(std::string_view raw, const std::vector<Word>& words, std::size_t i,
                        const Country& country) {
  for (std::size_t count = 1; count <= 2 && count <= i; ++count) {
    std::string keyword;
    bool adjacent = true;
    for (std::size_t k = i - count; k < i; ++k) {
      if (!onlyBlanksBetween(raw, words[k].end, words[k + 1].begin)) adjacent = false;
      keyword += upperCased(raw.substr(words[k].begin, words[k].end - words[k].begin), country);
      keyword += ' ';
    }
    if (!adjacent) continue;
    for (const StatementEntry& entry : statementTable) {
      if (entry.routine == StatementRoutine::JumpToLabel && entry.keyword == keyword) return true;
    }
  }
  return false;
}

}  // namespace

const Occurrence* Symbol::definition() const {
  for (const Occurrence& occurrence : occurrences) {
    if (occurrence.definition) return &occurrence;
  }
  return nullptr;
}

std::string_view readPart(std::string_view piece) { return piece.substr(0, piece.find('\0')); }

std::string compilerName(std::string_view written, const Country& country) {
  std::string name = upperCased(written, country);
  if (name.find('(') != std::string::npos || !isValidName(name)) return {};
  return name;
}

LineWords wordsOf(std::string_view raw, const Country& country) {
  LineWords result;
  std::size_t end = raw.size();
  bool inQuotes = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '"') {
      inQuotes = !inQuotes;
      continue;
    }
    if (inQuotes) continue;
    if (c == '\'' || c == ';') {
      end = i;
      break;
    }
    if (!isWordByte(c, country)) continue;
    std::size_t j = i;
    while (j < raw.size() && isWordByte(raw[j], country)) ++j;
    const unsigned char first = country.toUpper(static_cast<unsigned char>(c));
    const bool number = first >= '0' && first <= '9';
    const bool colourCode = i > 0 && raw[i - 1] == '@';
    if (!number && !colourCode) result.words.push_back(Word{i, j});
    i = j - 1;
  }
  while (end > 0 && isBlank(raw[end - 1])) --end;
  result.contentEnd = end;
  return result;
}

std::optional<int> functionCalledAt(std::string_view raw, std::size_t offset, const Country& country) {
  // Function names are short; a few more characters than the longest will do.
  constexpr std::size_t Enough = 24;
  std::string text;
  for (std::size_t i = offset; i < raw.size() && text.size() < Enough; ++i) {
    if (isBlank(raw[i])) continue;
    if (raw[i] == '"') break;
    text += static_cast<char>(country.toUpper(static_cast<unsigned char>(raw[i])));
  }
  if (text.empty()) return std::nullopt;
  const int row = findRow(text, false);
  if (!isFunctionRow(row)) return std::nullopt;
  return row;
}

bool startsFunctionCall(std::string_view raw, std::size_t offset, const Country& country) {
  return functionCalledAt(raw, offset, country).has_value();
}

const Symbol* ScriptIndex::symbolAt(int line, std::size_t offset) const {
  for (const Symbol& symbol : symbols_) {
    for (const Occurrence& occurrence : symbol.occurrences) {
      if (occurrence.line == line && offset >= occurrence.begin && offset <= occurrence.end) return &symbol;
    }
  }
  return nullptr;
}

const Symbol* ScriptIndex::find(SymbolKind kind, std::string_view name) const {
  for (const Symbol& symbol : symbols_) {
    if (symbol.kind == kind && symbol.name == name) return &symbol;
  }
  return nullptr;
}

namespace {

// Builds the index line by line; the declarations come from the library.
class IndexBuilder {
 public:
  IndexBuilder(std::vector<Symbol>& symbols, const Country& country)
      : symbols_(symbols), country_(country), declarations_(country) {
    addVariables(declarations_.predeclared(), 0);
  }

  void addPiece(std::string_view piece, int physicalLine, std::size_t pieceOffset, int compilerLine) {
    const std::string text = normalised(piece, country_);
    if (text.starts_with(':')) {
      addLabelLine(piece, text, physicalLine, pieceOffset);
      return;
    }
    const StatementEntry* entry = findStatement(text);
    const LineWords line = wordsOf(piece, country_);
    std::size_t first = entry != nullptr ? static_cast<std::size_t>(keywordWordCount(*entry)) : 0;
    std::vector<std::size_t> declared;
    if (entry != nullptr && entry->routine == StatementRoutine::Declaration) {
      declared = addVariables(declarations_.declare(piece, compilerLine), physicalLine);
    }
    for (std::size_t i = std::min(first, line.words.size()); i < line.words.size(); ++i) {
      const Word& word = line.words[i];
      if (followsJumpKeyword(piece, line.words, i, country_)) {
        const std::string name = compilerName(piece.substr(word.begin, line.contentEnd - word.begin), country_);
        if (!name.empty()) {
          symbolFor(SymbolKind::Label, name)
              .occurrences.push_back(
                  {physicalLine, pieceOffset + word.begin, pieceOffset + line.contentEnd, false});
        }
        break;
      }
      const auto found = variables_.find(wordName(piece, word, country_));
      if (found == variables_.end() || startsFunctionCall(piece, word.begin, country_)) continue;
      Symbol& symbol = symbols_[found->second];
      // The first place a declaration line names one of its own variables declares it.
      const auto own = std::find(declared.begin(), declared.end(), found->second);
      const bool declaresHere = own != declared.end();
      if (declaresHere) declared.erase(own);
      symbol.occurrences.push_back(
          {physicalLine, pieceOffset + word.begin, pieceOffset + word.end, declaresHere});
    }
  }

 private:
  void addLabelLine(std::string_view piece, const std::string& text, int physicalLine,
                    std::size_t pieceOffset) {
    const std::string name = compilerName(std::string_view(text).substr(1), country_);
    if (name.empty()) return;
    const LineWords line = wordsOf(piece, country_);
    std::size_t begin = piece.find(':') + 1;
    while (begin < line.contentEnd && isBlank(piece[begin])) ++begin;
    Symbol& symbol = symbolFor(SymbolKind::Label, name);
    const bool first = symbol.definitionLine == 0;  // a second label line of the name is an error
    if (first) symbol.definitionLine = physicalLine;
    symbol.occurrences.push_back(
        {physicalLine, pieceOffset + begin, pieceOffset + std::max(begin, line.contentEnd), first});
  }

  Symbol& symbolFor(SymbolKind kind, const std::string& name) {
    auto& names = kind == SymbolKind::Label ? labels_ : variables_;
    const auto found = names.find(name);
    if (found != names.end()) return symbols_[found->second];
    names.emplace(name, symbols_.size());
    Symbol& symbol = symbols_.emplace_back();
    symbol.kind = kind;
    symbol.name = name;
    return symbol;
  }

  // The variables declared on physicalLine (0: predeclared) as symbols; their indexes.
  std::vector<std::size_t> addVariables(const std::vector<DeclaredVariable>& variables, int physicalLine) {
    std::vector<std::size_t> indexes;
    for (const DeclaredVariable& variable : variables) {
      if (variables_.contains(variable.name)) continue;
      Symbol& symbol = symbolFor(SymbolKind::Variable, variable.name);
      symbol.definitionLine = physicalLine;
      symbol.predeclared = physicalLine == 0;
      symbol.type = variable.type;
      symbol.number = variable.number;
      symbol.dimensionCount = variable.dimensionCount;
      symbol.bounds[0] = variable.bounds[0];
      symbol.bounds[1] = variable.bounds[1];
      symbol.bounds[2] = variable.bounds[2];
      symbol.elementCount = variable.elementCount;
      indexes.push_back(variables_.at(variable.name));
    }
    return indexes;
  }

  std::vector<Symbol>& symbols_;
  const Country& country_;
  ScriptDeclarations declarations_;
  std::unordered_map<std::string, std::size_t> labels_;
  std::unordered_map<std::string, std::size_t> variables_;
};

}  // namespace

ScriptIndex::ScriptIndex(const tools::SourceLineMap& lines, const Country& country) {
  IndexBuilder builder(symbols_, country);
  for (int compilerLine = 1; compilerLine <= lines.compilerLineCount(); ++compilerLine) {
    const int physical = lines.physicalLine(compilerLine);
    const std::size_t offset = lines.pieceOffset(compilerLine);
    const std::string_view piece = readPart(lines.lineText(physical).substr(offset, LineBufferSize));
    builder.addPiece(piece, physical, offset, compilerLine);
  }
}

std::string normalised(std::string_view raw, const Country& country) {
  std::string text(raw);
  bool quoteOpen = false;
  int parenBalance = 0;
  normaliseLine(text, country, quoteOpen, parenBalance);
  return text;
}

}  // namespace zolc::lsp
