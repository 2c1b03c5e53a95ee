/*
 * Decides whether a label or variable may take a new name, and gives the reason when it may not.
 * renameRefusal runs the checks that need no compile first: the symbol itself, the spelling,
 * reserved names, names in use and arrays that would read as calls. What passes is tried out: the
 * new name is put into a copy of the source, and changedMeaning compiles that copy and compares
 * its model with the document's. The document itself is not changed here.
 */
#include "tools/lsp/rename.h"

#include <algorithm>
#include <vector>

#include "base/country.h"
#include "expressions/character_classes.h"
#include "expressions/expression_table.h"
#include "expressions/literals.h"
#include "driver/buffer_compile.h"
#include "expressions/text_routines.h"
#include "tools/common/diagnostic_places.h"
#include "tools/lsp/script_index.h"

namespace zolc::lsp {

namespace {

// The reason a rename would make the program another one, found by compiling
// the renamed bytes: every statement must keep its form and keyword, and every
// name its role (a variable must not become a function's call, say).
std::optional<std::string> changedMeaning(const Document& document, const ScriptModel& before,
                                          const std::string& renamed) {
  ScriptModel after;
  // This compiles the whole renamed script, so it is the costly step and comes after the other
  // checks have passed.
  compileBuffer("DOCUMENT.ZOS", renamed, document.country(), /*keepConsole=*/false, &after);
  const auto lineText = [&](std::uint32_t offset) {
    const SourceSpan line = after.lines[after.lineAt(offset)].text;
    return utf8Text(renamed.substr(line.begin, std::min<std::uint32_t>(line.size(), 60)), document.codePage());
  };
  const auto anotherStatement = [&](std::uint32_t offset) {
    return "on line " + std::to_string(tools::physicalLineOf(after, offset)) +
           " the new name would make another statement of \"" + lineText(offset) + "\"";
  };
  // The statements both models have are compared pairwise first, so the message names the earliest
  // one that changed rather than a mere difference in count.
  const std::size_t statements = std::min(before.statements.size(), after.statements.size());
  for (std::size_t i = 0; i < statements; ++i) {
    const ModelStatement& was = before.statements[i];
    const ModelStatement& is = after.statements[i];
    if (was.form != is.form || was.row != is.row || was.carrier != is.carrier) return anotherStatement(is.span.begin);
  }
  // The common statements agree, so one model just has more. The first extra statement is
  // reported, or when some were lost, the last one that is left.
  if (before.statements.size() != after.statements.size()) {
    if (after.statements.size() > statements) return anotherStatement(after.statements[statements].span.begin);
    return anotherStatement(after.statements.empty() ? 0 : after.statements.back().span.begin);
  }
  const std::size_t names = std::min(before.names.size(), after.names.size());
  // The loop runs one step past the common names to catch a difference in count: with 5 names
  // before and 6 after, i = 5 finds the added name and reports it.
  for (std::size_t i = 0; i <= names; ++i) {
    if (i < names && before.names[i].role == after.names[i].role) continue;
    if (i == names && before.names.size() == after.names.size()) break;
    const std::uint32_t offset = i < after.names.size() ? after.names[i].span.begin : 0;
    // A name that turned into a function gets its own message, since the statement around it may
    // have kept its form.
    if (i < after.names.size() && after.names[i].role == NameRole::Function) {
      const std::string call(renamed.substr(offset, after.names[i].span.size()));
      return "on line " + std::to_string(tools::physicalLineOf(after, offset)) + " " + call +
             "( would read as the function " + call + "(";
    }
    return anotherStatement(offset);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> notRenamable(const Symbol& symbol) {
  if (symbol.predeclared) return std::string(symbol.name) + " is a predeclared user variable; its name is fixed";
  return std::nullopt;
}

std::optional<std::string> renameRefusal(const Document& document, const Symbol& symbol,
                                         std::string_view newName) {
  if (auto reason = notRenamable(symbol)) return reason;
  const std::string written(newName);
  // The test for an empty name must stay first, as front() needs at least one character.
  if (written.empty() || !isAsciiLetter(written.front()) ||
      !std::all_of(written.begin(), written.end(), isNameCharacter)) {
    return "'" + written + "' is not a valid name: a letter, then letters, digits or '_'";
  }
  const Country& country = document.country();
  // Lookups use the upper-cased name, while the text put into the source is `written`, in the case
  // the user typed.
  std::string name = written;
  country.upperCase(name);
  if (findConstant(name) != 0) return name + " is reserved: it is a predefined constant";
  if (!isValidName(name)) return "'" + written + "' is not a valid name";
  // A change of case alone, such as total to Total, or of characters past MaxNameLength leaves the
  // same name. The lookup is skipped then, because it would find the symbol itself and refuse.
  const bool sameName = name.substr(0, MaxNameLength) == symbol.name.substr(0, MaxNameLength);
  if (!sameName) {
    // The search is by kind, so a label may take the name of a variable and the reverse.
    if (document.index().find(symbol.kind, name) != nullptr) {
      const std::string kind = symbol.kind == SymbolKind::Label ? "label" : "variable";
      return "the " + kind + " name " + name + " is already in use" +
             (written.size() > MaxNameLength ? " (names count to 32 characters)" : "");
    }
  }
  const ScriptModel& model = document.compiled().model;
  const std::span<const std::uint32_t> names = document.index().namesOf(symbol);
  // An array is written with its subscripts: renamed to a function's name it reads as a call.
  if (symbol.kind == SymbolKind::Variable && symbol.dimensionCount > 0 && !names.empty()) {
    // The parenthesis belongs to the key looked up: an array to be named LEN is tested as "LEN(".
    const std::string call = name + "(";
    if (isFunctionRow(findRow(call, false))) {
      return "on line " + std::to_string(tools::physicalLineOf(model, model.names[names.front()].span.begin)) +
             " " + call + " would read as the function " + call;
    }
  }
  std::string renamed(document.compiledBytes());
  for (auto name = names.rbegin(); name != names.rend(); ++name) {  // from the end: offsets stay valid
    const SourceSpan span = model.names[*name].span;
    renamed.replace(span.begin, span.size(), written);
  }
  return changedMeaning(document, model, renamed);
}

}  // namespace zolc::lsp
