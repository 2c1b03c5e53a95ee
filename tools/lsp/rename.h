// Renaming a label or a variable across a document, and the renames refused:
// a name that is not valid or is reserved (a predefined constant), a name
// already in use (names count to 32 characters), a predeclared user variable,
// and a name that would make a line another statement (a variable renamed to
// END in "X = 1" gives "END = 1", the END statement) or a variable a function
// call (an array renamed to LEN).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/lsp/document.h"

namespace zolc::lsp {

// The reason renaming symbol to newName is refused, or nullopt when it may go ahead.
std::optional<std::string> renameRefusal(const Document& document, const Symbol& symbol,
                                         std::string_view newName);

// The reason symbol cannot be renamed at all, or nullopt.
std::optional<std::string> notRenamable(const Symbol& symbol);

}  // namespace zolc::lsp
