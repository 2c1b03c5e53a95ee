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
#include "files/buffered_file.h"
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

// An entry of FirstSpecialEntry or more is not plain; one of
// FirstQuotedStopEntry or more (a quote, a line end, a NUL) ends a quoted text.
constexpr std::uint16_t FirstSpecialEntry = 256;
constexpr std::uint16_t FirstQuotedStopEntry = kindValue(SourceByteKind::Quote) << 8;
constexpr std::uint16_t QuoteEntry = FirstQuotedStopEntry | '"';
// What the end of bytes without a guard reads as: a line end.
constexpr std::uint16_t EndEntry = kindValue(SourceByteKind::LineEnd) << 8 | '\n';

// The entry of the byte at position. Guarded: the byte at last is a line end
// (source bytes) or a NUL (a text's terminator), which ends every loop
// without a test for the end; unguarded, last reads as a line end.
template <bool Guarded>
std::uint16_t entryAt(const SourceByteTable& table, const char* position, const char* last) {
  if (!Guarded && position == last) return EndEntry;
  return table[static_cast<unsigned char>(*position)];
}

// Copies a quoted text from in up to its closing quote, which it returns
// (last when the quote stays open); source bytes stop at a line end or a NUL,
// a text's own are characters. Four bytes a round: each has its own test,
// but the positions move once.
template <bool SourceBytes, bool Guarded>
const char* copyQuoted(const SourceByteTable& table, const char* in, const char* const last, char*& outPosition) {
  char* out = outPosition;
  const auto stops = [&table, last](const char* position) {
    const std::uint16_t entry = entryAt<Guarded>(table, position, last);
    return entry >= FirstQuotedStopEntry && (SourceBytes || entry == QuoteEntry || position == last);
  };
  for (;;) {
    if (stops(in)) break;
    out[0] = in[0];
    if (stops(in + 1)) {
      in += 1;
      out += 1;
      break;
    }
    out[1] = in[1];
    if (stops(in + 2)) {
      in += 2;
      out += 2;
      break;
    }
    out[2] = in[2];
    if (stops(in + 3)) {
      in += 3;
      out += 3;
      break;
    }
    out[3] = in[3];
    in += 4;
    out += 4;
  }
  outPosition = out;
  return in;
}

// Writes the upper-case forms of the plain bytes from in on, entry being the
// first one's; leaves entry as that of the first other byte. Four bytes a
// round, as copyQuoted. out may be in itself: no byte is written before it is read.
template <bool Guarded>
void copyPlainRun(const SourceByteTable& table, const char*& inPosition, const char* const last, char*& outPosition,
                  std::uint16_t& entryOfFirst) {
  const char* in = inPosition;
  char* out = outPosition;
  std::uint16_t entry = entryOfFirst;
  for (;;) {
    if (entry >= FirstSpecialEntry) break;
    out[0] = static_cast<char>(entry);
    entry = entryAt<Guarded>(table, in + 1, last);
    if (entry >= FirstSpecialEntry) {
      in += 1;
      out += 1;
      break;
    }
    out[1] = static_cast<char>(entry);
    entry = entryAt<Guarded>(table, in + 2, last);
    if (entry >= FirstSpecialEntry) {
      in += 2;
      out += 2;
      break;
    }
    out[2] = static_cast<char>(entry);
    entry = entryAt<Guarded>(table, in + 3, last);
    if (entry >= FirstSpecialEntry) {
      in += 3;
      out += 3;
      break;
    }
    out[3] = static_cast<char>(entry);
    in += 4;
    out += 4;
    entry = entryAt<Guarded>(table, in, last);
  }
  inPosition = in;
  outPosition = out;
  entryOfFirst = entry;
}

// The normaliser's one loop: normalises [in, last) onto out, which may be in
// itself (every byte gives at most one). Source bytes stop at a line end and
// a NUL; a text's own CR, LF and NUL are characters like any other. Returns
// where it stopped: last, a line end, a NUL or a comment character. upper
// is the upper-case table for a text's own bytes (unused for source bytes).
template <bool SourceBytes, bool Guarded>
const char* normaliseBytes(const SourceByteTable& table, const unsigned char* upper, const char* in,
                           const char* const last, char* const start, char*& outPosition, bool& quoteOpen,
                           int& parenBalance) {
  // Locals, not the references: a store through char* could alias them.
  char* out = outPosition;
  bool quoted = quoteOpen;
  int balance = parenBalance;
  const auto next = [&table, &in, last] { return entryAt<Guarded>(table, ++in, last); };
  std::uint16_t entry = 0;
  if (!quoted) {
    entry = entryAt<Guarded>(table, in, last);
    // No blank at the start or after a blank.
    if (out == start || out[-1] == ' ') {
      while (entry == BlankEntry) entry = next();
    }
  }
  // From here on a blank entry follows a character written, not a blank.
  for (;;) {
    if (quoted) {
      // A quoted text is kept as it is, through its closing quote.
      in = copyQuoted<SourceBytes, Guarded>(table, in, last, out);
      if (in == last || *in != '"') break;
      *out++ = '"';
      quoted = false;
      entry = next();
    }
    // Most bytes need nothing but their upper-case form, and most others are
    // single blanks between them.
    for (;;) {
      copyPlainRun<Guarded>(table, in, last, out, entry);
      if (entry != BlankEntry) break;
      *out++ = ' ';
      do {
        entry = next();
      } while (entry == BlankEntry);
    }
    if (!SourceBytes && kindOf(entry) >= kindValue(SourceByteKind::LineEnd)) {
      if (in == last) break;
      entry = sourceByteEntryOfUpperCase(upper[static_cast<unsigned char>(*in)]);
      if (entry < FirstSpecialEntry) {
        *out++ = static_cast<char>(entry);
        entry = next();
        continue;
      }
    }
    switch (static_cast<SourceByteKind>(kindOf(entry))) {
      case SourceByteKind::Blank:  // a text's own byte whose upper-case form is a blank
        if (out != start && out[-1] != ' ') *out++ = ' ';
        do {
          entry = next();
        } while (entry == BlankEntry);
        continue;
      case SourceByteKind::OpenParenthesis:
        ++balance;
        *out++ = '(';
        entry = next();
        continue;
      case SourceByteKind::CloseParenthesis:
        --balance;
        *out++ = ')';
        entry = next();
        continue;
      case SourceByteKind::Quote:
        quoted = true;
        *out++ = '"';
        ++in;
        continue;
      default:  // a comment; a line end or a NUL
        break;
    }
    break;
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
  // The reader's guard after the piece spares the loops their test for the end.
  const bool guarded = *last == LineFeedGuard;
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
  // In the order of StatementRoutine: one load where a switch jumped twice.
  static constexpr std::array<StatementCompiler, 9> Compilers = {
      &ExpressionArguments, &ResultVariableArguments, &VariableArguments, &Assignment, &JumpToLabel,
      &Conditional,         &BlockEnd,                &CountedLoop,       &Declaration,
  };
  static_assert(static_cast<std::size_t>(StatementRoutine::Declaration) + 1 == Compilers.size());
  const auto index = static_cast<std::size_t>(routine);
  return index < Compilers.size() ? Compilers[index] : &ExpressionArguments;
}

}  // namespace zolc
