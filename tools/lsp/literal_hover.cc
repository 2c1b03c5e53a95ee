/*
 * Builds the hover text for a literal in a script. literalHoverAt narrows an offset to a line, a
 * statement, a piece and then the literal's own bytes, and from there takes one of two paths. A
 * quoted text gets a hover only where expectedType finds a DATE, TIME or MONEY variable that it is
 * assigned to or combined with, and convertedText then shows the converted value. An unquoted
 * literal gets one only if it classifies as an INTEGER, with its notation and value. Everything
 * else yields nullopt.
 */
#include "tools/lsp/literal_hover.h"

#include <cctype>
#include <string>
#include <string_view>

#include "expressions/literals.h"
#include "values/date_time_money.h"

namespace zolc::lsp {

namespace {

bool isLiteralCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '$' || c == '@' || c == '_';
}

// The literal of an expression piece that the offset stands in: the quoted
// text around it, else the run of literal characters. Only the piece's own
// bytes are read: the model records pieces, not the literals inside them.
std::optional<SourceSpan> literalIn(std::string_view bytes, SourceSpan piece, std::uint32_t offset) {
  // NoModelIndex means that no quote is open. Quotes are paired from the start of the piece, so a
  // closing quote is not mistaken for an opening one.
  std::uint32_t quote = NoModelIndex;
  for (std::uint32_t at = piece.begin; at < piece.end; ++at) {
    if (bytes[at] != '"') continue;
    if (quote == NoModelIndex) {
      quote = at;
    } else {
      // Both quote characters count as inside: with quotes at 4 and 7, offsets 4 to 7 match and
      // the span is 4 to 8, its end exclusive.
      if (quote <= offset && offset <= at) return SourceSpan{quote, at + 1};
      quote = NoModelIndex;
    }
  }
  // An offset equal to the end is let through, so a cursor just behind the last digit still finds
  // the number: for 250 at 10 to 13, offset 13 walks back to 10.
  if (offset > piece.end) return std::nullopt;
  std::uint32_t begin = offset;
  std::uint32_t end = offset;
  while (begin > piece.begin && isLiteralCharacter(bytes[begin - 1])) --begin;
  while (end < piece.end && isLiteralCharacter(bytes[end])) ++end;
  if (begin == end) return std::nullopt;
  return SourceSpan{begin, end};
}

// The prefix is tested first, then the last character, then the point. Only the last character
// counts as a suffix, so 1Bh is hexadecimal despite its B. The text must not be empty, as back()
// is read.
std::string notationOf(std::string_view written, const Country& country) {
  if (written.starts_with('$')) return "money, the amount in cents";
  if (written.starts_with('@')) return "colour code";
  switch (country.toUpper(static_cast<unsigned char>(written.back()))) {
    case 'H': return "hexadecimal";
    case 'B': return "binary";
    case 'O': return "octal";
    case 'D': return "decimal";
    default: break;
  }
  if (written.find('.') != std::string_view::npos) return "decimal with a point, its whole part";
  return "decimal";
}

bool isConvertedType(TypeCode type) {
  return type == TypeCode::Date || type == TypeCode::Time || type == TypeCode::Money;
}

// The type of the variable named at the offset, when it is one the board converts a text into.
std::optional<TypeCode> convertedTypeAt(const ScriptModel& model, std::uint32_t offset) {
  const std::uint32_t at = model.nameAt(offset);
  if (at == NoModelIndex) return std::nullopt;
  const ModelName& name = model.names[at];
  // The target is used as an index into the variables only for these three roles.
  if (name.role != NameRole::Read && name.role != NameRole::Write && name.role != NameRole::ReadWrite) {
    return std::nullopt;
  }
  if (name.target >= model.variables.size() || !isConvertedType(model.variables[name.target].type)) return std::nullopt;
  return model.variables[name.target].type;
}

// Where a quoted text stands in for a DATE, TIME or MONEY: the whole right
// side of an assignment to such a variable, or an operand whose other
// operand across one operator is such a variable (`D >= "01-01-27"`).
std::optional<TypeCode> expectedType(std::string_view bytes, const ScriptModel& model, const ModelStatement& statement,
                                     const ModelPiece& piece, SourceSpan literal) {
  // When the literal is the whole expression it has no neighbours to look at, so the type comes
  // from the statement's assigned variable, and the answer is final even if that is nullopt.
  if (piece.span == literal && piece.kind == PieceKind::Expression) {
    for (std::uint32_t i = statement.firstPiece; i < statement.firstPiece + statement.pieceCount; ++i) {
      if (model.pieces[i].kind == PieceKind::AssignedVariable) return convertedTypeAt(model, model.pieces[i].span.begin);
    }
  }
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  const auto isOperator = [](char c) { return c == '=' || c == '<' || c == '>' || c == '+' || c == '-'; };
  // Walks left over blanks, operator characters and blanks again. In D >= "01-01-27" with D at 0,
  // the position goes from 5 to 4, 2 and 1, and the name is looked up at 0, the last byte of the
  // left operand.
  std::uint32_t before = literal.begin;
  while (before > piece.span.begin && isBlank(bytes[before - 1])) --before;
  const std::uint32_t operatorEnd = before;
  while (before > piece.span.begin && isOperator(bytes[before - 1])) --before;
  // If no operator character was passed, what stands on the left is not an operand of this text,
  // and only the right side is tried.
  if (before < operatorEnd) {
    while (before > piece.span.begin && isBlank(bytes[before - 1])) --before;
    if (before > piece.span.begin) {
      if (const auto type = convertedTypeAt(model, before - 1)) return type;
    }
  }
  // The same walk to the right, reached when the left side gave no type. It stops on the first
  // byte of the right operand, so no step back is needed.
  std::uint32_t after = literal.end;
  while (after < piece.span.end && isBlank(bytes[after])) ++after;
  const std::uint32_t operatorBegin = after;
  while (after < piece.span.end && isOperator(bytes[after])) ++after;
  if (after > operatorBegin) {
    while (after < piece.span.end && isBlank(bytes[after])) ++after;
    if (after < piece.span.end) return convertedTypeAt(model, after);
  }
  return std::nullopt;
}

// The value is formatted back from the parsed number, so the hover shows what the conversion
// understood and not what was typed.
std::string convertedText(TypeCode type, std::string_view text, const Country& country) {
  switch (type) {
    case TypeCode::Date: {
      const DayNumber day = dayNumberFromHostText(text, country.info());
      return "DATE " + hostTextFromDayNumber(day, country.info()) + ", day number " + std::to_string(day);
    }
    case TypeCode::Time: {
      const std::int32_t seconds = parseTime(text);
      return "TIME " + formatTime(seconds) + ", " + std::to_string(seconds) + " seconds after midnight";
    }
    // Stands for MONEY, the only other type isConvertedType admits. A type added there needs its
    // own case here, or it would be shown as money.
    default: {
      const std::int32_t cents = parseMoney(text);
      return "MONEY " + formatMoney(cents) + ", " + std::to_string(cents) + " cents";
    }
  }
}

}  // namespace

std::optional<HoverText> literalHoverAt(const Document& document, const DocumentCompile& compiled,
                                        std::uint32_t offset) {
  const ScriptModel& model = compiled.model;
  const std::uint32_t line = model.lineAt(offset);
  if (line == NoModelIndex || model.nameAt(offset) != NoModelIndex) return std::nullopt;
  // The innermost statement the offset stands in, its last byte's end included.
  const auto [first, last] = model.statementsOfLine(line);
  std::uint32_t index = NoModelIndex;
  // The last match wins, which gives the innermost statement as long as nested statements are
  // listed after those around them: of 10 to 30 and 20 to 30, offset 25 picks the second.
  for (std::uint32_t candidate = first; candidate < last; ++candidate) {
    const SourceSpan span = model.statements[candidate].span;
    if (span.begin <= offset && offset <= span.end) index = candidate;
  }
  if (index == NoModelIndex) return std::nullopt;
  const ModelStatement& statement = model.statements[index];
  const std::string_view bytes = document.compiledBytes();
  for (std::uint32_t i = statement.firstPiece; i < statement.firstPiece + statement.pieceCount; ++i) {
    const ModelPiece& piece = model.pieces[i];
    if (offset < piece.span.begin || offset > piece.span.end || piece.kind == PieceKind::Label ||
        piece.kind == PieceKind::Declared) {
      continue;
    }
    const auto literal = literalIn(bytes, piece.span, offset);
    // The first piece that holds the offset decides; later pieces are not tried, even when the
    // offset lies on the border of two.
    if (!literal) return std::nullopt;
    const std::string_view written = spanText(document, *literal);
    if (written.starts_with('"')) {
      const auto type = expectedType(bytes, model, statement, piece, *literal);
      if (!type) return std::nullopt;
      // literalIn returns a quoted span only with both its quotes, so the length is at least 2 and
      // the subtraction cannot wrap.
      const std::string_view text = written.substr(1, written.size() - 2);
      return HoverText{"text read as " + convertedText(*type, text, document.country()) +
                           " (as the board converts it under the country settings)",
                       *literal};
    }
    const char first = written.front();
    // The character run also accepts letters and underscores, so words get this far and are turned
    // away by their first character.
    if (!(std::isdigit(static_cast<unsigned char>(first)) || first == '.' || first == '$' || first == '@')) {
      return std::nullopt;
    }
    Literal value;
    // The value is read only after classifyLiteral has returned true.
    if (!classifyLiteral(written, document.country(), value) || value.type != TypeCode::Integer) return std::nullopt;
    std::string markdown = "`";
    markdown.append(utf8Text(written, document.codePage()))
        .append("` — INTEGER literal, ")
        .append(notationOf(written, document.country()))
        .append(": ")
        .append(std::to_string(value.number));
    // The number of a $ literal is already in cents, so it can go to formatMoney unscaled.
    if (first == '$') markdown.append(" (").append(formatMoney(value.number)).append(" as MONEY)");
    return HoverText{std::move(markdown), *literal};
  }
  return std::nullopt;
}

}  // namespace zolc::lsp
