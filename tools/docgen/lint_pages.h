// The lints' pages (docs/lints/CODE.md) and their table in the language
// reference, from the lint catalog.
#pragma once

#include <string>

#include "lint/lint_catalog.h"

namespace zolc::docgen {

// The reference's table of lints, each linking to its page.
std::string lintsTable();

// The page of one lint: what it finds, why it is a bug, a script that has
// it, the script fixed, and when it is a false alarm.
std::string lintPage(const lint::LintKind& kind);

}  // namespace zolc::docgen
