// What zolc-gnu did with one source: the outcome and its diagnostics.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/zolc_gnu/gnu_diagnostics.h"

namespace zolc::gnu {

enum class SourceOutcome {
  Written,  // compiled and its program written
  Checked,  // compiled, nothing written (--check)
  Failed,   // not read, not compiled, or its program not written
};

struct SourceReport {
  std::string file;  // as the diagnostics name it (as typed when it was not found)
  bool read = false;  // whether the source was read (file names an existing source)
  std::string bytes;  // the source, for columns in other units
  SourceOutcome outcome = SourceOutcome::Failed;
  std::optional<std::string> program;  // where the program was written ("-": standard output)
  std::vector<GnuDiagnostic> diagnostics;
};

}  // namespace zolc::gnu
