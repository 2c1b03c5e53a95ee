// Variable declarations: BOOLEAN, DATE, INTEGER, MONEY, STRING and TIME.
//
//   TYPE name[(b1[,b2[,b3]])], ...  ->  no code; pass 1 creates the variables
#pragma once

#include <string>

#include "context/name_hash.h"
#include "source/statement_table.h"
#include "values/value.h"

namespace zolc {

class CompileContext;

// Declares every item of list (pass 1 only). generated: the names are hidden
// constant names and skip the name checks. initialValue, when given, is
// assigned to element 0 of an INTEGER or STRING variable. Returns 0 or 1.
int declareVariables(CompileContext& context, int typeCode, std::string& list, int line,
                     int pass, bool generated = false, const Value* initialValue = nullptr);

// Declares one hidden constant (pass 1): the name is generated and needs no
// checks. As declareVariables with a list of that one name. Returns 0 or 1.
int declareHiddenConstant(CompileContext& context, int typeCode, const HashedName& name, int line,
                          const Value& initialValue);

int Declaration(CompileContext& context, const StatementEntry& entry, std::string& rest, int line,
                int pass);

}  // namespace zolc
