/*
 * Finds what to show for the word under the cursor and writes it as markdown. hoverAt picks the
 * word on its line and tries its meanings in a fixed order: a symbol of the script, a called
 * function, a predefined constant, then a statement keyword; the first that fits gives the text.
 * The summary functions build that text from the tables of the language or from the symbol.
 */
#include "tools/lsp/hover.h"

#include <cctype>

#include "base/country.h"
#include "expressions/expression_table.h"
#include "expressions/literals.h"
#include "statements/statement_table.h"
#include "tools/common/statement_forms.h"

namespace zolc::lsp {

namespace {

// Only a count of 1 takes the singular: "1 argument", but "0 arguments".
std::string plural(int count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

std::string argumentKinds(const StatementEntry& entry) {
  const int count = entry.argumentCount;
  // For a variadic statement argumentCount is the least number it takes, not the exact one.
  std::string counted = entry.variadic ? "at least " + plural(count, "argument") : plural(count, "argument");
  switch (entry.routine) {
    case StatementRoutine::VariableArguments:
      return counted + ", every one a variable it sets";
    case StatementRoutine::ResultVariableArguments:
      return counted + ", the second a variable it sets, the others expressions";
    default:
      // With no arguments at all, the word "expressions" would describe nothing and is left out.
      return counted + (count > 0 || entry.variadic ? ", expressions" : "");
  }
}

// Bounds 10 and 5 give "(10,5)"; a variable without dimensions gives an empty string, so it can be
// appended without a check.
std::string shapeOf(const Symbol& symbol) {
  std::string shape;
  for (int i = 0; i < symbol.dimensionCount; ++i) {
    shape += i == 0 ? "(" : ",";
    shape += std::to_string(symbol.bounds[i]);
  }
  if (!shape.empty()) shape += ")";
  return shape;
}

}  // namespace

const StatementEntry* keywordAt(std::string_view raw, const Word& word) {
  // The keyword with its blank; two-word keywords are found from their first word.
  std::string text;
  // Letters are put in upper case and a run of blanks becomes one, so "end   while" is looked up
  // as "END WHILE". Sixteen characters are enough to look at, however long the line is.
  for (std::size_t i = word.begin; i < raw.size() && text.size() < 16; ++i) {
    const auto c = static_cast<unsigned char>(raw[i]);
    if (c == '\t' || c == ' ') {
      if (!text.empty() && text.back() != ' ') text += ' ';
      continue;
    }
    text += static_cast<char>(std::toupper(c));
  }
  // Lets a keyword that is the last thing on its line be found with a blank behind it too.
  text += ' ';
  const StatementEntry* entry = findStatement(text);
  // Only a keyword that takes in the whole word counts ("END" in ENDIF is ENDIF).
  if (entry == nullptr || entry->keyword.find(' ') < word.end - word.begin) return nullptr;
  return entry;
}

std::string statementSummary(const StatementEntry& entry) {
  // Texts are appended piece by piece: "literal" + std::string trips GCC 12's
  // -Wrestrict in optimised builds.
  if (tools::takesArgumentList(entry)) {
    std::string summary = "`";
    summary += tools::argumentForm(entry);
    summary += "` — ";
    summary += argumentKinds(entry);
    summary += "; statement code ";
    summary += std::to_string(entry.opcode);
    return summary;
  }
  const tools::StructureForm form = tools::structureForm(entry);
  std::string written;
  std::string_view rest = form.form;
  // A form that offers alternatives, "A / B", becomes two code spans joined by "or".
  for (;;) {
    const std::size_t slash = rest.find(" / ");
    written += '`';
    written += rest.substr(0, slash);
    written += '`';
    if (slash == std::string_view::npos) break;
    written += " or ";
    rest = rest.substr(slash + 3);
  }
  return written + " — compiles to " + form.compilesTo;
}

std::string functionSummary(const ExpressionRow& row) {
  std::string form(row.name);
  // Only the separators and the closing parenthesis are added to the table's name: two arguments
  // append "expr, expr)".
  for (int i = 0; i < row.argumentCount; ++i) form += i == 0 ? "expr" : ", expr";
  form += ")";
  return "`" + form + "` — function of " + plural(row.argumentCount, "argument") + "; code " +
         std::to_string(row.opcode);
}

std::string variableSummary(const Symbol& symbol) {
  std::string text = "`";
  text += typeName(symbol.type);
  text += ' ';
  text += symbol.name;
  text += shapeOf(symbol);
  text += '`';
  if (symbol.dimensionCount > 0) text += " — array of " + plural(symbol.elementCount, "element");
  text += symbol.predeclared ? " — predeclared user variable " + std::to_string(symbol.number)
                             : " — declared on line " + std::to_string(symbol.definitionLine);
  return text;
}

std::optional<HoverText> hoverAt(const Document& document, int line, std::size_t offset) {
  const tools::SourceLineMap& lines = document.compiledLines();
  const std::string_view raw = lines.lineText(line);
  const Country& country = document.country();
  const LineWords words = wordsOf(raw, country);
  const Word* word = nullptr;
  for (const Word& candidate : words.words) {
    // The end counts as part of the word, so a cursor just behind it still hits. Where two words
    // touch, the later one wins because the loop does not stop at the first match.
    if (offset >= candidate.begin && offset <= candidate.end) word = &candidate;
  }
  if (word == nullptr) return std::nullopt;
  HoverText hover{"", line, word->begin, word->end};

  if (const Symbol* symbol = document.index().symbolAt(line, offset)) {
    if (symbol->kind == SymbolKind::Variable) {
      hover.markdown = variableSummary(*symbol);
    } else if (symbol->definitionLine > 0) {
      hover.markdown = "label `" + symbol->name + "` — line " + std::to_string(symbol->definitionLine);
    } else {
      hover.markdown = "label `" + symbol->name + "` — defined on no line";
    }
    return hover;
  }
  // Comes after the symbols, so a name the index knows as a variable or label is not taken for a
  // function.
  if (const auto row = functionCalledAt(raw, word->begin, country)) {
    hover.markdown = functionSummary(expressionTable[static_cast<std::size_t>(*row)]);
    return hover;
  }
  std::string upper(raw.substr(word->begin, word->end - word->begin));
  country.upperCase(upper);
  // findConstant gives a number counted from 1, with 0 for no constant, hence the subtraction for
  // the table index.
  if (const int constant = findConstant(upper); constant != 0) {
    const PredefinedConstant& entry = predefinedConstants[static_cast<std::size_t>(constant - 1)];
    hover.markdown = "constant `" + std::string(entry.name) + "` = " + std::to_string(entry.value);
    return hover;
  }
  if (const StatementEntry* entry = keywordAt(raw, *word)) {
    hover.markdown = "**" + tools::keywordOf(*entry) + "** " + statementSummary(*entry);
    return hover;
  }
  return std::nullopt;
}

}  // namespace zolc::lsp
