// The variables a script declares, as pass 1 declares them: the predeclared
// user variables, then those of each declaration statement in turn, numbered
// in that order. For tools that show a script's symbols without compiling it
// (the language server); nothing is reported.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/country.h"
#include "base/environment.h"
#include "values/value.h"

namespace zolc {

class CompileContext;

struct DeclaredVariable {
  std::string name;
  int number = 0;
  TypeCode type = TypeCode::Integer;
  int dimensionCount = 0;
  std::array<int, 3> bounds{};
  int elementCount = 0;
};

class ScriptDeclarations {
 public:
  explicit ScriptDeclarations(const Country& country);
  ~ScriptDeclarations();
  ScriptDeclarations(const ScriptDeclarations&) = delete;
  ScriptDeclarations& operator=(const ScriptDeclarations&) = delete;

  // The predeclared user variables, by number.
  const std::vector<DeclaredVariable>& predeclared() const { return predeclared_; }
  // Declares what the statement text (a declaration line or the piece of one
  // that the compiler reads as line compilerLine) declares; the variables
  // it declared, by number. A statement that is no declaration declares nothing.
  std::vector<DeclaredVariable> declare(std::string_view statement, int compilerLine);

 private:
  // The variables declared since the last call, by number.
  std::vector<DeclaredVariable> newVariables();

  Environment environment_;
  std::string console_;  // the declarations' messages are the compile's business
  std::unique_ptr<CompileContext> context_;
  int lastNumber_ = 0;
  std::vector<DeclaredVariable> predeclared_;
};

}  // namespace zolc
