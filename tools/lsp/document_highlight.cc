/*
 * Finds what to highlight for one cursor offset. A name under the cursor comes first: the names of
 * the same class and target are marked as read or written. Failing that, a cursor on the keyword
 * of a block statement marks the keywords of that block. Anywhere else the answer is an empty
 * array. Spans stay in compiled bytes until highlight turns them into client ranges.
 */
#include "tools/lsp/document_highlight.h"

#include <string>

#include "tools/lsp/protocol.h"

namespace zolc::lsp {

namespace {

using nlohmann::json;

// Protocol DocumentHighlightKind values.
constexpr int TextHighlight = 1;
constexpr int ReadHighlight = 2;
constexpr int WriteHighlight = 3;

enum class NameClass { Variable, Label, Function, Constant };

NameClass classOf(NameRole role) {
  switch (role) {
    case NameRole::LabelDefinition:
    case NameRole::JumpTarget:
      return NameClass::Label;
    case NameRole::Function:
      return NameClass::Function;
    case NameRole::Constant:
      return NameClass::Constant;
    // Roles not listed above count as variables, so a new role that is something else needs its
    // own case.
    default:
      return NameClass::Variable;
  }
}

bool writes(NameRole role) {
  return role == NameRole::Declaration || role == NameRole::Write || role == NameRole::ReadWrite ||
         role == NameRole::LabelDefinition;
}

// A name as the compiler keeps it: upper case, blanks left out. Names that
// name nothing (an undeclared variable, a missing label) are matched so.
std::string keptName(const Document& document, SourceSpan span) {
  // "to tal" and "TOTAL" both become "TOTAL", with the document's own upper-case table.
  std::string name;
  for (const char c : spanText(document, span)) {
    if (c != ' ' && c != '\t') name += c;
  }
  return document.country().upperCase(name);
}

json highlight(const Document& document, SourceSpan span, int kind) {
  return {{"range", toJson(document.rangeOf(span))}, {"kind", kind}};
}

}  // namespace

json documentHighlights(const Document& document, const DocumentCompile& compiled, std::uint32_t offset) {
  const ScriptModel& model = compiled.model;
  json highlights = json::array();
  if (const std::uint32_t at = model.nameAt(offset); at != NoModelIndex) {
    const ModelName& chosen = model.names[at];
    const NameClass kind = classOf(chosen.role);
    const std::string written = chosen.target == NoModelIndex ? keptName(document, chosen.span) : std::string();
    for (const ModelName& name : model.names) {
      if (classOf(name.role) != kind || name.target != chosen.target) continue;
      // Unresolved names all share the target NoModelIndex, so the comparison above cannot tell
      // them apart; their spelling does.
      if (chosen.target == NoModelIndex && keptName(document, name.span) != written) continue;
      highlights.push_back(highlight(document, name.span, writes(name.role) ? WriteHighlight : ReadHighlight));
    }
    return highlights;
  }
  const std::uint32_t statement = model.statementAt(offset);
  if (statement == NoModelIndex) return highlights;
  const ModelStatement& chosen = model.statements[statement];
  // The end is included, so for an IF at 0 to 2 a cursor just behind the F still counts.
  if (chosen.block == NoModelIndex || chosen.blockRole == BlockRole::None || offset < chosen.keyword.begin || offset > chosen.keyword.end) {
    return highlights;
  }
  for (const ModelStatement& part : model.statements) {
    // A nested block has its own number, so the keywords of an inner IF are left out when the
    // outer one is chosen.
    if (part.block == chosen.block && part.blockRole != BlockRole::None && !part.keyword.empty()) {
      highlights.push_back(highlight(document, part.keyword, TextHighlight));
    }
  }
  return highlights;
}

}  // namespace zolc::lsp
