// Formatting a script, proven: the formatted text is compiled beside the
// original, and it is given back only when both make the same program bytes
// and the same messages (their line numbers apart, which shortened blank runs
// move). Where the whole text fails that proof, the lines whose change alters
// the outcome are found by halving the set of changed lines and kept as
// written, and the rest is proven again.
//
// A source that does not compile is formatted within its lines only, so that
// every message keeps its line number too (the proof then compares those as
// well), or, strictly, left alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/country.h"
#include "format/format_options.h"

namespace zolc::format {

// A line whose formatted form the proof turned down.
struct KeptLine {
  std::uint32_t line = 0;  // 1-based, as an editor counts physical lines
  std::string reason;
};

struct FormatResult {
  std::string text;       // the formatted text; the source itself when nothing could be done
  bool changed = false;   // text differs from the source
  bool compiles = false;  // the source compiles (its program would be written)
  std::vector<KeptLine> keptLines;
  // Why the source was left as it is (a compile that ran out of memory, a
  // source that does not compile under strict); empty when it was formatted.
  std::string failure;
};

// The proof compiles with country, as the host would.
FormatResult formatScript(std::string_view source, const FormatOptions& options, const Country& country = Country());

// What is wrong with the options (an indentation width out of range, say), or empty.
std::string invalidOptions(const FormatOptions& options);

}  // namespace zolc::format
