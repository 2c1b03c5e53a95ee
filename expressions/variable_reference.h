// Variable references: a name and its subscripts, as statements and
// expressions write them.
//
//   NAME[(s1[,s2[,s3]])]  ->  number s expression(s1) ... expression(ss)
#pragma once

#include <string>
#include <string_view>

#include "context/name_hash.h"

namespace zolc {

class CompileContext;
class VariableRecord;

// Looks up the variable named by text (the part before any '('). When missing
// and not quiet, reports message 16 with the excerpt of the whole text.
VariableRecord* findVariable(CompileContext& context, std::string_view text, bool quiet);
// The same for a bare name whose hash is taken (the excerpt is of the name).
VariableRecord* findVariable(CompileContext& context, const HashedName& name, bool quiet);

// The number of subscripts to compile for a variable of `dimensions`
// dimensions when `given` are written: fewer fail with message 15, more warn
// with 26 in pass 1 and are dropped. -1 after the failure is reported.
[[nodiscard]] int subscriptsToCompile(CompileContext& context, int dimensions, int given);

// Compiles a variable reference: number, subscript count, subscript
// expressions. Returns 0 or 1.
[[nodiscard]] int compileVariableReference(CompileContext& context, std::string& item,
                             bool nameValidated);
// The same for an item that is not validated yet, which stays as it is.
[[nodiscard]] int compileVariableReference(CompileContext& context, std::string_view item);

}  // namespace zolc
