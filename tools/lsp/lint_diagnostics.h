// The lints in the editor: their findings as protocol diagnostics, which
// lints are shown (the -Wall set unless the client's initialization option
// "lints" says otherwise), and the code action that silences a finding.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "lint/script_lints.h"
#include "tools/lsp/document.h"

namespace zolc::lsp {

// The source of the lints' diagnostics, told apart from the compiler's "zolc".
inline constexpr std::string_view LintSource = "zolc-lint";

// The lints the option names: "all" (-Wall's, the default), "extra" (those
// and -Wextra's), "none", or an array of lint names and codes; nullopt for
// anything else.
std::optional<lint::LintSet> lintsOption(const nlohmann::json& value);

// The findings of the lints on the document, when it compiles: severity
// from the lint's row, the lint's code, a link to its page and the lint's
// name in data (for the code action).
nlohmann::json lintDiagnostics(const Document& document, const lint::LintSet& lints);

// For each of the lints' diagnostics in the request's context: a quick fix
// that puts the silencing comment above its line, indented as the line is.
nlohmann::json lintCodeActions(const std::string& uri, const Document& document, const nlohmann::json& params);

}  // namespace zolc::lsp
