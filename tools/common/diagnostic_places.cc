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
  return found.value_or(span);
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

// A line that was not compiled: its text without the blanks around it and the comment.
SourceSpan lineTextOf(const ModelLine& line, std::string_view source) {
  SourceSpan text{line.text.begin, line.comment.empty() ? line.text.end : line.comment.begin};
  const auto isBlank = [&](std::uint32_t at) { return source[at] == ' ' || source[at] == '\t'; };
  while (text.begin < text.end && isBlank(text.begin)) ++text.begin;
  while (text.end > text.begin && isBlank(text.end - 1)) --text.end;
  return text;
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
    case ReservedConstantName:
      return nameIn(model, source, span, compilerName(reported.substitution, country), false, country);
    case VariableNameAlreadyUsed:
      return nameIn(model, source, span, compilerName(reported.substitution, country), true, country);
    case NotEnoughArguments:
    case TooManyArguments:
      return countedIn(model, source, span, reported.substitution, country);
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
  if (reported.line == NoLineNumber || index >= model.diagnostics.size() || model.lines.empty()) return place;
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
