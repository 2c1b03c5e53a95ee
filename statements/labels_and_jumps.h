// Labels, GOTO and GOSUB.
//
//   :NAME          ->  no code; pass 1 records the code position
//   GOTO NAME      ->  7 position      GOSUB NAME  ->  41 position
#pragma once

#include <string>
#include <string_view>

#include "context/generated_name.h"
#include "context/name_hash.h"
#include "source/statement_table.h"

namespace zolc {

class CompileContext;

// Defines a label at the current code position (pass 1). A generated name
// skips the name checks. Returns 0 or 1.
int defineLabel(CompileContext& context, std::string& name, int line, bool generated);
// Defines the generated label family + number + "~" ("~DEST~3~"), which needs
// no checks. The name is formed here, off the stack of the recursive
// statement routines that call this.
int defineGeneratedLabel(CompileContext& context, GeneratedNamePrefix family, int number, int line);
// findLabel for the generated label family + number + "~".
int findGeneratedLabel(CompileContext& context, GeneratedNamePrefix family, int number, int line, int pass);

// The label's code position: 0 in pass 1 without searching; in pass 2 the
// recorded position, or -1 after reporting message 20.
int findLabel(CompileContext& context, const HashedName& name, int line, int pass);
inline int findLabel(CompileContext& context, std::string_view name, int line, int pass) {
  return pass == 1 ? 0 : findLabel(context, HashedName(name), line, pass);
}

int JumpToLabel(CompileContext& context, const StatementEntry& entry, std::string& rest, int line,
                int pass);

}  // namespace zolc
