#include "tools/lsp/rename.h"

#include <algorithm>
#include <vector>

#include "base/country.h"
#include "expressions/character_classes.h"
#include "expressions/expression_table.h"
#include "expressions/literals.h"
#include "source/source_passes.h"
#include "statements/statement_dispatch.h"
#include "statements/statement_table.h"
#include "statements/conditional.h"
#include "expressions/text_routines.h"
#include "tools/lsp/script_index.h"

namespace zolc::lsp {

namespace {

// The statements a normalised text begins with, as compileLine and the
// conditional find them: the keyword of the line, and after an IF, WHILE or
// ELSEIF condition (and THEN or DO), or after ELSE, the keyword of the statement
// that follows. A label line is one entry of its own.
void collectStatements(std::string_view text, std::vector<const StatementEntry*>& statements) {
  static const StatementEntry labelLine{":", 0, 0, false, StatementRoutine::JumpToLabel};
  if (text.starts_with(':')) {
    statements.push_back(&labelLine);
    return;
  }
  if (text.size() <= 1) return;
  const StatementEntry* entry = findStatement(text);
  statements.push_back(entry);
  if (entry == nullptr) return;
  std::string_view rest = text.substr(entry->keyword.size());
  if (entry->routine == StatementRoutine::BlockEnd && entry->keyword == "ELSE ") {
    collectStatements(rest, statements);
    return;
  }
  const bool conditional = entry->routine == StatementRoutine::Conditional ||
                           (entry->routine == StatementRoutine::BlockEnd && entry->opcode != 0);
  if (!conditional || !rest.starts_with('(')) return;
  std::size_t closing = 0;
  if (countBracketedItems(rest.substr(1), &closing) != 1) return;
  rest = rest.substr(1 + closing + 1);
  if (rest.starts_with(' ')) rest.remove_prefix(1);
  if (rest.starts_with(DoWord)) rest.remove_prefix(DoWord.size());
  if (rest.starts_with(ThenWord)) rest.remove_prefix(ThenWord.size());
  collectStatements(rest, statements);
}

std::vector<const StatementEntry*> statementsOf(std::string_view raw, const Country& country) {
  std::vector<const StatementEntry*> statements;
  collectStatements(normalised(readPart(raw), country), statements);
  return statements;
}

}  // namespace

std::optional<std::string> notRenamable(const Symbol& symbol) {
  if (symbol.predeclared) return symbol.name + " is a predeclared user variable; its name is fixed";
  return std::nullopt;
}

std::optional<std::string> renameRefusal(const Document& document, const Symbol& symbol,
                                         std::string_view newName) {
  if (auto reason = notRenamable(symbol)) return reason;
  const std::string written(newName);
  if (written.empty() || !isAsciiLetter(written.front()) ||
      !std::all_of(written.begin(), written.end(), isNameCharacter)) {
    return "'" + written + "' is not a valid name: a letter, then letters, digits or '_'";
  }
  const Country& country = document.country();
  std::string name = written;
  country.upperCase(name);
  if (findConstant(name) != 0) return name + " is reserved: it is a predefined constant";
  if (!isValidName(name)) return "'" + written + "' is not a valid name";
  const bool sameName = name == symbol.name;
  if (!sameName) {
    if (document.index().find(symbol.kind, name) != nullptr) {
      const std::string kind = symbol.kind == SymbolKind::Label ? "label" : "variable";
      return "the " + kind + " name " + name + " is already in use" +
             (written.size() > MaxNameLength ? " (names count to 32 characters)" : "");
    }
  }

  // Every line the rename touches must hold the same statements afterwards.
  const tools::SourceLineMap& lines = document.compiledLines();
  for (std::size_t i = 0; i < symbol.occurrences.size();) {
    const int line = symbol.occurrences[i].line;
    const std::string before(lines.lineText(line));
    std::string after = before;
    std::size_t end = i;
    while (end < symbol.occurrences.size() && symbol.occurrences[end].line == line) ++end;
    for (std::size_t k = end; k-- > i;) {  // from the right, so the earlier offsets stay valid
      const Occurrence& occurrence = symbol.occurrences[k];
      after.replace(occurrence.begin, occurrence.end - occurrence.begin, written);
      if (symbol.kind == SymbolKind::Variable) {
        std::string call = name;
        const std::size_t next = after.find_first_not_of(" \t", occurrence.begin + written.size());
        if (next != std::string::npos && (after[next] == '(' || after[next] == '[' || after[next] == '{')) {
          call += '(';
          if (isFunctionRow(findRow(call, false))) {
            return "on line " + std::to_string(line) + " " + call + " would read as the function " + call;
          }
        }
      }
    }
    // Pieces of long lines are compiled on their own; compare them one by one.
    for (std::size_t offset = 0; offset < std::max(before.size(), after.size()); offset += LineBufferSize) {
      const std::string_view oldPiece =
          std::string_view(before).substr(std::min(offset, before.size()), LineBufferSize);
      const std::string_view newPiece =
          std::string_view(after).substr(std::min(offset, after.size()), LineBufferSize);
      if (statementsOf(oldPiece, country) != statementsOf(newPiece, country)) {
        return "on line " + std::to_string(line) + " the new name would make another statement of \"" +
               utf8Text(std::string(newPiece.substr(0, std::min<std::size_t>(newPiece.size(), 60))),
                        document.codePage()) +
               "\"";
      }
    }
    i = end;
  }
  return std::nullopt;
}

}  // namespace zolc::lsp
