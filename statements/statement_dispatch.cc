// Statement dispatch: every piece of statement text the compiler compiles
// passes through compileLine, which normalises it, treats label and empty
// lines, and hands the rest to the compile routine of its keyword. A source
// line is normalised as it is read (SourceLineNormaliser) and compiled by
// compileSourceLine, which does the same with it.
#include "statements/statement_dispatch.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "base/diagnostics.h"
#include "context/compile_context.h"
#include "statements/argument_compiler.h"
#include "statements/assignment.h"
#include "statements/conditional.h"
#include "statements/counted_loop.h"
#include "statements/declaration.h"
#include "statements/labels_and_jumps.h"

namespace zolc {

namespace {

constexpr unsigned kindOf(std::uint16_t entry) { return entry >> 8; }
constexpr unsigned kindValue(SourceByteKind kind) { return static_cast<unsigned>(kind); }
// Every blank's entry: a TAB too is written as a blank.
constexpr std::uint16_t BlankEntry = sourceByteEntryOfUpperCase(' ');

// The normaliser's one loop: normalises [in, last) onto out, which may be in
// itself (every byte gives at most one). Source bytes stop at a line end and
// a NUL; a text's own CR, LF and NUL are characters like any other. Returns
// where it stopped: last, a line end, a NUL or a comment character. upper
// is the upper-case table for a text's own bytes (unused for source bytes).
// Copies a quoted text from in up to its closing quote, which it returns
// (last when the quote stays open); source bytes stop at a line end or a NUL.
// Guarded: the byte at last is a line end (source bytes) or a NUL (a text's
// terminator), which ends every loop without a test for the end.
template <bool SourceBytes, bool Guarded>
const char* copyQuoted(const SourceByteTable& table, const char* in, const char* const last, char*& out) {
  for (;; ++in) {
    if (!Guarded && in == last) return in;
    const auto byte = static_cast<unsigned char>(*in);
    const unsigned kind = kindOf(table[byte]);
    if (kind >= kindValue(SourceByteKind::Quote)) {
      if (kind == kindValue(SourceByteKind::Quote) || SourceBytes || in == last) return in;
    }
    *out++ = static_cast<char>(byte);
  }
}

template <bool SourceBytes, bool Guarded>
const char* normaliseBytes(const SourceByteTable& table, const unsigned char* upper, const char* in,
                           const char* const last, char* const start, char*& outPosition, bool& quoteOpen,
                           int& parenBalance) {
  // Locals, not the references: a store through char* could alias them.
  char* out = outPosition;
  bool quoted = quoteOpen;
  int balance = parenBalance;
  bool stopped = false;
  while (!stopped) {
    if (quoted) {
      // A quoted text is kept as it is, through its closing quote.
      in = copyQuoted<SourceBytes, Guarded>(table, in, last, out);
      if (in == last || *in != '"') break;
      *out++ = '"';
      ++in;
      quoted = false;
    }
    // Most bytes need nothing but their upper-case form, and most others are blanks.
    std::uint16_t entry = 0;
    for (; Guarded || in != last; ++in) {
      entry = table[static_cast<unsigned char>(*in)];
      if (entry < 256) {
        *out++ = static_cast<char>(entry);
        continue;
      }
      if (entry != BlankEntry) break;
      // Runs of blanks become one; none is kept at the start.
      if (out != start && out[-1] != ' ') *out++ = ' ';
    }
    if (in == last) break;
    if (!SourceBytes && kindOf(entry) >= kindValue(SourceByteKind::LineEnd)) {
      entry = sourceByteEntryOfUpperCase(upper[static_cast<unsigned char>(*in)]);
      if (entry < 256) {
        *out++ = static_cast<char>(entry);
        ++in;
        continue;
      }
    }
    switch (static_cast<SourceByteKind>(kindOf(entry))) {
      case SourceByteKind::Blank:
        // Runs of blanks become one; none is kept at the start.
        if (out != start && out[-1] != ' ') *out++ = ' ';
        ++in;
        break;
      case SourceByteKind::OpenParenthesis:
        ++balance;
        *out++ = '(';
        ++in;
        break;
      case SourceByteKind::CloseParenthesis:
        --balance;
        *out++ = ')';
        ++in;
        break;
      case SourceByteKind::Quote:
        quoted = true;
        *out++ = '"';
        ++in;
        break;
      default:  // a comment; a line end or a NUL
        stopped = true;
        break;
    }
  }
  outPosition = out;
  quoteOpen = quoted;
  parenBalance = balance;
  return in;
}

// Trailing blanks go, those of an unclosed quote too; one blank ends the text.
std::size_t withOneTrailingBlank(char* data, std::size_t size) {
  while (size > 0 && data[size - 1] == ' ') --size;
  data[size] = ' ';
  return size + 1;
}

// The statement of a normalised, balanced text that is not a label line.
inline StatementResult compileStatement(CompileContext& context, const StatementEntry& entry, std::string& rest) {
  StatementResult result = compileRoutineOf(entry.routine)(context, entry, rest);
  // A full code stream fails every later statement too: the overflow is
  // reported once, and the pass loop reads no further line.
  if (result.failed && context.code.firstOverflowNotice()) context.diagnostics().report(NoLineNumber, ZoxBufferOverflow);
  return result;
}

// The messages of a text left with an open quote or unbalanced parentheses;
// true when there was one.
bool reportUnbalanced(CompileContext& context, std::string_view text, bool quoteOpen, int parenBalance) {
  bool unbalanced = false;
  if (quoteOpen) {
    context.reportf(ClosingQuoteNotFound, "%s", excerpt(text).c_str());
    unbalanced = true;
  }
  if (parenBalance != 0) {
    context.reportf(parenBalance > 0 ? ClosingParenthesisNotFound : TooManyClosingParentheses, "%s",
                    excerpt(text).c_str());
    unbalanced = true;
  }
  return unbalanced;
}

}  // namespace

void normaliseLine(std::string& text, const Country& country, bool& quoteOpen, int& parenBalance) {
  // The kept characters are written over the text: a dropped blank costs
  // nothing, however long the run of blanks.
  char* const data = text.data();
  char* out = data;
  bool quoted = false;
  // The terminating NUL guards the loops.
  normaliseBytes<false, true>(country.sourceByteTable(), country.upperCaseTable().data(), data, data + text.size(),
                              data, out, quoted, parenBalance);
  const auto kept = static_cast<std::size_t>(out - data);
  if (kept < text.size()) {
    text.resize(withOneTrailingBlank(data, kept));
  } else {
    text += ' ';  // makes room for the blank
    text.resize(withOneTrailingBlank(text.data(), kept));
  }
  quoteOpen = quoted;
}

const char* SourceLineNormaliser::feed(const char* first, const char* last) {
  // One byte of room beyond the bytes for finishLine's blank.
  const auto count = static_cast<std::size_t>(last - first);
  if (text_.size() <= size_ + count) text_.resize(size_ + count + 1);
  char* const start = text_.data();
  char* out = start + size_;
  // The reader's guard after its fill, or a line end at the room, spares the
  // loops their test for the end.
  const bool guarded = kindOf((*table_)[static_cast<unsigned char>(*last)]) == kindValue(SourceByteKind::LineEnd);
  const char* const stop =
      guarded ? normaliseBytes<true, true>(*table_, nullptr, first, last, start, out, quoteOpen_, parenBalance_)
              : normaliseBytes<true, false>(*table_, nullptr, first, last, start, out, quoteOpen_, parenBalance_);
  size_ = static_cast<std::size_t>(out - start);
  return stop;
}

StatementResult compileLine(CompileContext& context, std::string& text) {
  bool quoteOpen = false;
  int parenBalance = 0;
  normaliseLine(text, context.country(), quoteOpen, parenBalance);
  if (reportUnbalanced(context, text, quoteOpen, parenBalance)) return StatementResult::failure();
  return compileNormalisedLine(context, text);
}

StatementResult compileNormalisedLine(CompileContext& context, std::string& text) {
  if (text.front() == ':') {
    // A label line: the whole rest is the name; labels are entered in pass 1 only.
    if (context.pass != 1) return StatementResult::succeeded();
    // The caller does not use text afterwards: its buffer becomes the name.
    std::string name = std::move(text);
    name.erase(0, 1);
    return StatementResult::fromStatus(defineLabel(context, name, false));
  }
  if (text.size() <= 1) return StatementResult::succeeded();  // empty or comment only

  const StatementEntry* entry = findStatement(text);
  // The caller does not use text afterwards: its buffer becomes the rest.
  std::string rest = std::move(text);
  if (entry == nullptr) {
    entry = &implicitAssignmentEntry;
  } else {
    rest.erase(0, entry->keyword.size());
  }
  return compileStatement(context, *entry, rest);
}

StatementResult compileSourceLine(CompileContext& context, const SourceLineNormaliser& line, std::string& rest) {
  const std::string_view text = line.text();
  if (reportUnbalanced(context, text, line.quoteOpen(), line.parenBalance())) return StatementResult::failure();
  if (text.front() == ':') {
    if (context.pass != 1) return StatementResult::succeeded();
    rest.assign(text.substr(1));
    return StatementResult::fromStatus(defineLabel(context, rest, false));
  }
  if (text.size() <= 1) return StatementResult::succeeded();

  const StatementEntry* entry = findStatement(text);
  if (entry == nullptr) {
    entry = &implicitAssignmentEntry;
    rest.assign(text);
  } else {
    rest.assign(text.substr(entry->keyword.size()));
  }
  return compileStatement(context, *entry, rest);
}

StatementCompiler compileRoutineOf(StatementRoutine routine) {
  switch (routine) {
    case StatementRoutine::ExpressionArguments:
      return &ExpressionArguments;
    case StatementRoutine::ResultVariableArguments:
      return &ResultVariableArguments;
    case StatementRoutine::VariableArguments:
      return &VariableArguments;
    case StatementRoutine::Assignment:
      return &Assignment;
    case StatementRoutine::JumpToLabel:
      return &JumpToLabel;
    case StatementRoutine::Conditional:
      return &Conditional;
    case StatementRoutine::BlockEnd:
      return &BlockEnd;
    case StatementRoutine::CountedLoop:
      return &CountedLoop;
    case StatementRoutine::Declaration:
      return &Declaration;
  }
  return &ExpressionArguments;
}

}  // namespace zolc
