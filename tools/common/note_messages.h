// The words of the notes that follow a diagnostic: where a label was first
// defined (message 7), where the open block began (35 and 36). zolc-gnu's
// note lines and the language server's related places say the same.
#pragma once

#include <string>
#include <string_view>

namespace zolc::tools {

std::string firstDefinitionNote();
// For message 35: the innermost open block; for 36, whose substitution names
// the kind (IF, WHILE or FOR) before its '-', the open block of that kind.
std::string openBlockNote(int code, std::string_view substitution);

}  // namespace zolc::tools
