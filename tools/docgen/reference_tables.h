// The tables of the language reference, generated from the compiler's own
// statement, expression, constant and message tables.
#pragma once

#include <map>
#include <string>

namespace zolc::docgen {

// The generated Markdown for each placeholder of the reference template
// ("STATEMENTS", "STRUCTURE", "OPERATORS", "FUNCTIONS", "CONSTANTS", "MESSAGES",
// "PREDECLARED", "LINTS").
std::map<std::string, std::string> referenceTables();

// The template with every line "@@NAME@@" replaced by the table NAME. Throws
// std::runtime_error for an unknown name or a table the template does not use.
std::string fillTemplate(const std::string& templateText,
                         const std::map<std::string, std::string>& tables);

}  // namespace zolc::docgen
