/*
 * Words the notes shown beside a diagnostic; only the mismatched block end takes its block's kind
 * from the message's substitution, while other codes get a fixed sentence.
 */
#include "tools/common/note_messages.h"

#include "base/diagnostics.h"

namespace zolc::tools {

std::string firstDefinitionNote() { return "first defined here"; }

std::string openBlockNote(int code, std::string_view substitution) {
  if (code != BadStructureEnd) return "the innermost open block began here";
  std::string message = "the open ";
  // `IF-ENDWHILE` has its '-' at 2, so `IF` is kept; without a '-' find returns npos and the whole
  // substitution is used.
  message.append(substitution.substr(0, substitution.find('-'))).append(" block began here");
  return message;
}

}  // namespace zolc::tools
