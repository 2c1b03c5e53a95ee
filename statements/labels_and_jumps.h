// Labels, GOTO and GOSUB.
//
//   :NAME          ->  no code; pass 1 records the code position
//   GOTO NAME      ->  7 position      GOSUB NAME  ->  41 position
#pragma once

#include <string>
#include <string_view>

#include "context/compile_context.h"
#include "context/generated_name.h"
#include "context/name_hash.h"
#include "statements/statement_table.h"

namespace zolc {

// Defines a label at the current code position (pass 1). A generated name
// skips the name checks. Returns 0 or 1.
[[nodiscard]] int defineLabel(CompileContext& context, std::string& name, bool generated);
// Defines the generated label family + number + "~" ("~DEST~3~"), which needs
// no checks. The name is formed here, off the stack of the recursive
// statement routines that call this.
[[nodiscard]] int defineGeneratedLabel(CompileContext& context, GeneratedNamePrefix family, int number);

// Message 20, "Label not found", for name at the context's line.
void reportLabelNotFound(CompileContext& context, std::string_view name);

// The label's recorded code position, or -1 after reporting message 20.
[[nodiscard]] int findRecordedLabel(CompileContext& context, const HashedName& name);

// The label's code position: 0 in pass 1 without searching (pass 1 only
// needs the jump's length; the labels further down are not known yet); in
// pass 2 the recorded position, or -1 after reporting message 20.
[[nodiscard]] inline int findLabel(CompileContext& context, std::string_view name) {
  return context.pass() == 1 ? 0 : findRecordedLabel(context, HashedName(name));
}
// findLabel for the generated label family + number + "~".
[[nodiscard]] int findGeneratedLabel(CompileContext& context, GeneratedNamePrefix family, int number);

StatementResult JumpToLabel(CompileContext& context, const StatementEntry& entry, std::string& rest);

// defineLabel of a user label and JumpToLabel while a model is recorded
// (context.modelRecorder() set): the same, and the names recorded.
[[nodiscard]] int defineRecordedLabel(CompileContext& context, std::string& name);
StatementResult RecordedJumpToLabel(CompileContext& context, const StatementEntry& entry, std::string& rest);

}  // namespace zolc
