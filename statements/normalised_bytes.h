// The normaliser's loops over a line's bytes, for normaliseLine and for
// SourceLineNormaliser::feed, which the pass loop has inline.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/country.h"

namespace zolc::normalising {

inline constexpr unsigned kindOf(std::uint16_t entry) { return entry >> 8; }
inline constexpr unsigned kindValue(SourceByteKind kind) { return static_cast<unsigned>(kind); }
// Every blank's entry: a TAB too is written as a blank.
inline constexpr std::uint16_t BlankEntry = sourceByteEntryOfUpperCase(' ');

// An entry of FirstNotPlainEntry or more is not plain; one of
// FirstQuotedStopEntry or more (a quote, a line end, a NUL) ends a quoted text.
inline constexpr std::uint16_t FirstNotPlainEntry = 256;
inline constexpr std::uint16_t FirstQuotedStopEntry = kindValue(SourceByteKind::Quote) << 8;
inline constexpr std::uint16_t QuoteEntry = FirstQuotedStopEntry | '"';
// The entry of the byte at position. The byte at last is a line end (source
// bytes) or a NUL (a text's terminator), which ends every loop without a test
// for the end.
inline std::uint16_t entryAt(const SourceByteTable& table, const char* position) {
  return table[static_cast<unsigned char>(*position)];
}

// Bytes a round in the runs: each has its own test, the positions move once.
// Eight rather than four: longlines-l 69 K instructions (0.8 %), labels-l 0.7 %.
inline constexpr std::ptrdiff_t RunStep = 8;

// Copies a quoted text from in up to its closing quote, which it returns
// (last when the quote stays open); source bytes stop at a line end or a NUL,
// a text's own are characters.
template <bool SourceBytes>
const char* copyQuoted(const SourceByteTable& table, const char* in, const char* const last, char*& outPosition) {
  char* out = outPosition;
  const auto stops = [&table, last](const char* position) {
    const std::uint16_t entry = entryAt(table, position);
    return entry >= FirstQuotedStopEntry && (SourceBytes || entry == QuoteEntry || position == last);
  };
  for (;;) {
    std::ptrdiff_t taken = 0;
    for (; taken < RunStep; ++taken) {
      if (stops(in + taken)) break;
      out[taken] = in[taken];
    }
    in += taken;
    out += taken;
    if (taken < RunStep) break;
  }
  outPosition = out;
  return in;
}

// Writes the upper-case forms of the plain bytes from in on, entry being the
// first one's; leaves entry as that of the first other byte. out may be in
// itself: no byte is written before it is read.
inline void copyPlainRun(const SourceByteTable& table, const char*& inPosition, char*& outPosition,
                         std::uint16_t& entryOfFirst) {
  const char* in = inPosition;
  char* out = outPosition;
  std::uint16_t entry = entryOfFirst;
  for (;;) {
    if (entry >= FirstNotPlainEntry) break;
    // Bytes 1 to RunStep - 1 of the round, each written once the next is known.
    std::ptrdiff_t taken = 1;
    for (; taken < RunStep; ++taken) {
      out[taken - 1] = static_cast<char>(entry);
      entry = entryAt(table, in + taken);
      if (entry >= FirstNotPlainEntry) break;
    }
    if (taken < RunStep) {
      in += taken;
      out += taken;
      break;
    }
    out[RunStep - 1] = static_cast<char>(entry);
    in += RunStep;
    out += RunStep;
    entry = entryAt(table, in);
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
template <bool SourceBytes>
const char* normaliseBytes(const SourceByteTable& table, const unsigned char* upper, const char* in,
                           const char* const last, char* const start, char*& outPosition, bool& quoteOpen,
                           int& parenBalance) {
  // Locals, not the references: a store through char* could alias them.
  char* out = outPosition;
  bool quoted = quoteOpen;
  int balance = parenBalance;
  const auto next = [&table, &in] { return entryAt(table, ++in); };
  std::uint16_t entry = 0;
  if (!quoted) {
    entry = entryAt(table, in);
    // No blank at the start or after a blank.
    if (out == start || out[-1] == ' ') {
      while (entry == BlankEntry) entry = next();
    }
  }
  // From here on a blank entry follows a character written, not a blank.
  for (;;) {
    if (quoted) {
      // A quoted text is kept as it is, through its closing quote.
      in = copyQuoted<SourceBytes>(table, in, last, out);
      if (in == last || *in != '"') break;
      *out++ = '"';
      quoted = false;
      entry = next();
    }
    // Most bytes need nothing but their upper-case form, and most others are
    // single blanks between them.
    for (;;) {
      copyPlainRun(table, in, out, entry);
      if (entry != BlankEntry) break;
      *out++ = ' ';
      do {
        entry = next();
      } while (entry == BlankEntry);
    }
    if (!SourceBytes && kindOf(entry) >= kindValue(SourceByteKind::LineEnd)) {
      if (in == last) break;
      entry = sourceByteEntryOfUpperCase(upper[static_cast<unsigned char>(*in)]);
      if (entry < FirstNotPlainEntry) {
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

}  // namespace zolc::normalising
