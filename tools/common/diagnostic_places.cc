#include "tools/common/diagnostic_places.h"

#include <algorithm>
#include <optional>

#include "base/diagnostics.h"

namespace zolc::tools {

int physicalLineOf(const ScriptModel& model, std::uint32_t offset) {
  if (model.lines.empty()) return 1;
  return static_cast<int>(model.lineAt(offset)) + 1;
}

LineSpan lineSpanOf(const ScriptModel& model, SourceSpan span) {
  if (model.lines.empty()) return LineSpan{1, 0, 0};
  const std::uint32_t line = model.lineAt(span.begin);
  const SourceSpan text = model.lines[line].text;
  const std::uint32_t begin = std::clamp(span.begin, text.begin, text.end);
  const std::uint32_t end = std::clamp(span.end, begin, text.end);
  return LineSpan{static_cast<int>(line) + 1, begin - text.begin, end - text.begin};
}

std::string compilerName(std::string_view written, const Country& country) {
  std::string name;
  for (const char c : written) {
    if (c == ' ' || c == '\t') continue;
    name += static_cast<char>(country.toUpper(static_cast<unsigned char>(c)));
  }
  return name;
}

namespace {

NoteKind noteKindOf(RelatedReason reason, int code) {
  if (reason == RelatedReason::FirstDefinition) return NoteKind::FirstDefinition;
  return code == BadStructureEnd ? NoteKind::OpenBlockOfKind : NoteKind::InnermostBlock;
}

std::string_view textOf(std::string_view source, SourceSpan span) {
  if (span.end > source.size() || span.begin > span.end) return {};
  return source.substr(span.begin, span.size());
}

// The name inside span written as wanted (the last one when asked), else span.
SourceSpan nameIn(const ScriptModel& model, std::string_view source, SourceSpan span, std::string_view wanted,
                  bool last, const Country& country) {
  std::optional<SourceSpan> found;
  const auto first = std::partition_point(model.names.begin(), model.names.end(),
                                          [&span](const ModelName& name) { return name.span.begin < span.begin; });
  for (auto name = first; name != model.names.end() && name->span.begin < span.end; ++name) {
    if (name->span.end > span.end || compilerName(textOf(source, name->span), country) != wanted) continue;
    found = name->span;
    if (!last) break;
  }
  if (found) return *found;
  // A name the compiler refused records no name: the start of span spelt so.
  const std::string_view text = textOf(source, span);
  std::size_t matched = 0;
  for (std::size_t i = 0; i < text.size() && matched < wanted.size(); ++i) {
    if (text[i] == ' ' || text[i] == '\t') continue;
    if (country.toUpper(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(wanted[matched])) return span;
    if (++matched == wanted.size()) return SourceSpan{span.begin, span.begin + static_cast<std::uint32_t>(i) + 1};
  }
  return span;
}

// Messages 15 and 26 name what has the wrong count (NAME:NEEDED:GIVEN): a
// statement's keyword or a function's name in span, else span.
SourceSpan countedIn(const ScriptModel& model, std::string_view source, SourceSpan span, std::string_view substitution,
                     const Country& country) {
  const std::string wanted = compilerName(substitution.substr(0, substitution.find(':')), country);
  const std::uint32_t statement = model.statementAt(span.begin);
  if (statement != NoModelIndex) {
    const SourceSpan keyword = model.statements[statement].keyword;
    if (!keyword.empty() && keyword.begin >= span.begin && keyword.end <= span.end &&
        compilerName(textOf(source, keyword), country) == wanted) {
      return keyword;
    }
  }
  return nameIn(model, source, span, wanted, false, country);
}

// Messages 27 and 30 are about an array's bounds: in a declared name's
// piece (which records no name when its bounds fail), from the bracket that
// opens them.
SourceSpan boundsIn(std::string_view source, SourceSpan span) {
  const std::size_t bracket = textOf(source, span).find_first_of("([{");
  if (bracket == std::string_view::npos) return span;
  return SourceSpan{span.begin + static_cast<std::uint32_t>(bracket), span.end};
}

// Message 27 quotes the bound that failed: the one of the bounds (a comma
// list in brackets) written so, else all of them.
SourceSpan boundIn(std::string_view source, SourceSpan bounds, std::string_view quoted, const Country& country) {
  const std::string_view text = textOf(source, bounds);
  if (text.size() < 2) return bounds;
  const auto trimmed = [&](std::size_t begin, std::size_t end) {
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    return SourceSpan{bounds.begin + static_cast<std::uint32_t>(begin), bounds.begin + static_cast<std::uint32_t>(end)};
  };
  const std::size_t last = text.find_last_of(")]}") == text.size() - 1 ? text.size() - 1 : text.size();
  const std::string wanted = compilerName(quoted, country);
  for (std::size_t begin = 1; begin <= last;) {
    const std::size_t comma = std::min(text.find(',', begin), last);
    if (compilerName(text.substr(begin, comma - begin), country) == wanted) return trimmed(begin, comma);
    begin = comma + 1;
  }
  return trimmed(1, last);
}

// Message 30 quotes the character, as the normaliser spells it.
SourceSpan characterIn(std::string_view source, SourceSpan bounds, std::string_view character, const Country& country) {
  if (character.size() != 1) return bounds;
  const std::string_view text = textOf(source, bounds);
  for (std::size_t i = 1; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const unsigned char spelt = byte == '\t' ? ' ' : country.toUpper(byte);
    if (spelt == static_cast<unsigned char>(character[0])) {
      const auto at = bounds.begin + static_cast<std::uint32_t>(i);
      return SourceSpan{at, at + 1};
    }
  }
  return bounds;
}

// A line that was not compiled: its text without the blanks around it and the comment.
SourceSpan lineTextOf(const ModelLine& line, std::string_view source) {
  SourceSpan text{line.text.begin, line.comment.empty() ? line.text.end : line.comment.begin};
  const auto isBlank = [&](std::uint32_t at) { return source[at] == ' ' || source[at] == '\t'; };
  while (text.begin < text.end && isBlank(text.begin)) ++text.begin;
  while (text.end > text.begin && isBlank(text.end - 1)) --text.end;
  return text;
}

// Message 36 names the open block as the compiler sees it (IF-ENDWHILE): a
// single-line IF that carries the end counts as a WHILE there. Its note
// points at the block only when that is of the kind named.
bool opensBlockOfKind(const ScriptModel& model, SourceSpan opening, std::string_view substitution) {
  const std::uint32_t statement = model.statementAt(opening.begin);
  if (statement == NoModelIndex || model.statements[statement].block >= model.blocks.size()) return false;
  const std::string_view named = substitution.substr(0, substitution.find('-'));
  switch (model.blocks[model.statements[statement].block].kind) {
    case BlockKind::If:
    case BlockKind::SingleLineIf:
      return named == "IF";
    case BlockKind::While:
    case BlockKind::SingleLineWhile:
      return named == "WHILE";
    case BlockKind::For:
      return named == "FOR";
  }
  return false;
}

// The text diagnostic reported is about, from where the model places it.
SourceSpan refined(const ScriptModel& model, std::string_view source, const ModelDiagnostic& recorded,
                   const Diagnostic& reported, const Country& country) {
  const SourceSpan span = recorded.span;
  switch (reported.code) {
    case IllegalLabel:
    case LabelAlreadyUsed:
    case IllegalVariableName:
    case VariableNotFound:
    case LabelNotFound:
    case ReservedConstantName: {
      // An array element is quoted with its subscripts: V(1) is the name V.
      const std::string quoted = compilerName(reported.substitution, country);
      return nameIn(model, source, span, quoted.substr(0, quoted.find('(')), false, country);
    }
    case VariableNameAlreadyUsed:
      return nameIn(model, source, span, compilerName(reported.substitution, country), true, country);
    case NotEnoughArguments:
    case TooManyArguments:
      return countedIn(model, source, span, reported.substitution, country);
    case ConstantExpressionError:
      return boundIn(source, boundsIn(source, span), reported.substitution, country);
    case InvalidConstantCharacter:
      return characterIn(source, boundsIn(source, span), reported.substitution, country);
    case ClosingQuoteNotFound:
    case ClosingParenthesisNotFound:
    case TooManyClosingParentheses: {
      const ModelLine& line = model.lines[recorded.line];
      if (span.empty() && span.begin == line.text.begin && source.size() >= line.text.end) return lineTextOf(line, source);
      return span;
    }
    default:
      return span;
  }
}

}  // namespace

DiagnosticPlace diagnosticPlace(const ScriptModel& model, std::string_view source, std::size_t index,
                                const Diagnostic& reported, const Country& country) {
  DiagnosticPlace place;
  if (reported.line == NoLineNumber) return place;
  if (index >= model.diagnostics.size() || model.lines.empty()) {
    // No model to place it by (one too large to keep): the compiler's line, no column.
    place.line = reported.line;
    return place;
  }
  const ModelDiagnostic& recorded = model.diagnostics[index];
  if (recorded.line >= model.lines.size()) return place;
  place.line = static_cast<int>(recorded.line) + 1;
  const SourceSpan span = refined(model, source, recorded, reported, country);
  // An empty span at the start of its line stands for no text in particular.
  place.located = !span.empty() || span.begin != model.lines[recorded.line].text.begin;
  if (place.located) {
    place.text = lineSpanOf(model, span);
    place.located = place.text.line == place.line;
  }
  if (recorded.relatedCount > 0 && recorded.firstRelated < model.related.size()) {
    const ModelRelated& related = model.related[recorded.firstRelated];
    place.note = noteKindOf(related.reason, reported.code);
    place.noteText = lineSpanOf(model, related.span);
    if (place.note == NoteKind::OpenBlockOfKind && !opensBlockOfKind(model, related.span, reported.substitution)) {
      place.note = NoteKind::None;
    }
  }
  return place;
}

std::string noteMessage(NoteKind kind, std::string_view substitution) {
  switch (kind) {
    case NoteKind::FirstDefinition:
      return "first defined here";
    case NoteKind::InnermostBlock:
      return "the innermost open block began here";
    case NoteKind::OpenBlockOfKind: {
      // Message 36 names the open block and the end: IF-ENDWHILE.
      std::string message = "the open ";
      message.append(substitution.substr(0, substitution.find('-'))).append(" block began here");
      return message;
    }
    case NoteKind::None:
      break;
  }
  return {};
}

}  // namespace zolc::tools
