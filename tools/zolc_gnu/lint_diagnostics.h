// The lints' findings as zolc-gnu's diagnostics: each at its line and byte
// column, a warning or (by -Werror) an error as the warning flags say.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/country.h"
#include "context/script_model.h"
#include "lint/script_lints.h"
#include "tools/zolc_gnu/gnu_diagnostics.h"
#include "tools/zolc_gnu/warning_flags.h"

namespace zolc::gnu {

// The findings of the lints that warnings shows, on a script compiled into
// program with model recorded (with country's settings), in source order.
std::vector<GnuDiagnostic> lintDiagnostics(std::string_view fileName, std::string_view source,
                                           const ScriptModel& model, std::span<const std::uint8_t> program,
                                           const WarningPolicy& warnings, const Country& country);

}  // namespace zolc::gnu
