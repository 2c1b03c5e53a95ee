// IF, ELSEIF, ELSE, ENDIF, WHILE and ENDWHILE, rewritten into conditional
// jumps (11), jumps (7) and generated labels.
#pragma once

#include <string>
#include <string_view>

#include "statements/statement_table.h"

namespace zolc {

class CompileContext;

// The words that open the block form after a condition: IF (A) THEN ..., WHILE (A) DO ...
inline constexpr std::string_view ThenWord = "THEN ";
inline constexpr std::string_view DoWord = "DO ";

StatementResult Conditional(CompileContext& context, const StatementEntry& entry, std::string& rest);
// Reports that the block end entry names does not close the open block,
// blockName: "WHILE-ENDIF".
void reportBadStructureEnd(CompileContext& context, const char* blockName, const StatementEntry& entry);

// ELSE IF, ELSE, ELSEIF, END IF, ENDIF, END WHILE, ENDWHILE; NEXT, END FOR and
// ENDFOR are handed to closeCountedLoop.
StatementResult BlockEnd(CompileContext& context, const StatementEntry& entry, std::string& rest);

}  // namespace zolc
