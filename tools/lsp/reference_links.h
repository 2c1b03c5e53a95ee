// Where the installed language reference explains a message, for the
// codeDescription a diagnostic carries (editors show its code as that link).
#pragma once

#include <nlohmann/json.hpp>

namespace zolc::lsp {

// The codeDescription of a message number: the reference's table of messages.
nlohmann::json codeDescription(int code);

}  // namespace zolc::lsp
