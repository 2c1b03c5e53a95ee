// Assignment, with or without LET.
//
//   [LET] target = expression  ->  8 reference(target) expression
#pragma once

#include <string>

#include "statements/statement_table.h"

namespace zolc {

class CompileContext;

StatementResult Assignment(CompileContext& context, const StatementEntry& entry, std::string& rest);
// Assignment while a model is recorded (context.modelRecorder() set): its pieces and names too.
StatementResult RecordedAssignment(CompileContext& context, const StatementEntry& entry, std::string& rest);

}  // namespace zolc
