// Variable declarations: BOOLEAN, DATE, INTEGER, MONEY, STRING and TIME.
//
//   TYPE name[(b1[,b2[,b3]])], ...  ->  no code; pass 1 creates the variables
#pragma once

#include <string>

#include "statements/statement_table.h"
#include "values/value.h"

namespace zolc {

class CompileContext;

// Declares every item of list (pass 1 only). Returns 0 or 1.
[[nodiscard]] int declareVariables(CompileContext& context, int typeCode, std::string& list);

StatementResult Declaration(CompileContext& context, const StatementEntry& entry, std::string& rest);

}  // namespace zolc
