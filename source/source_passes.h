// The two passes over a source file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_identity.h"
#include "source/pass_two_plan.h"
#include "values/value.h"

namespace zolc {

class CompileContext;

// The longest line the reader hands to the dispatcher; longer lines are split.
inline constexpr std::size_t LineBufferSize = 2048;

// One list of predeclared user variables: names of one type, with shapes.
struct PredeclaredList {
  TypeCode type;
  std::string_view names;
};

// The user variables every program has, declared at the start of pass 1 in
// this order and so numbered 1 to 23.
inline constexpr std::array<PredeclaredList, 7> predeclaredUserVariables = {{
    {TypeCode::Boolean, "U_EXPERT,U_FSE,U_FSEP,U_CLS"},
    {TypeCode::Date, "U_EXPDATE"},
    {TypeCode::Integer, "U_SEC,U_PAGELEN,U_EXPSEC"},
    {TypeCode::String, "U_CITY,U_BDPHONE,U_HVPHONE,U_TRANS,U_CMNT1,U_CMNT2,U_PWD"},
    {TypeCode::Boolean, "U_SCROLL,U_LONGHDR,U_DEF79"},
    {TypeCode::String, "U_ALIAS,U_VER,U_ADDR(5),U_NOTES(4)"},
    {TypeCode::Date, "U_PWDEXP"},
}};

// Opens the source, runs pass 1 and (after a clean pass 1) pass 2, reports a
// failed compile with message 0, closes the source, empties the label table and
// drops the variable names. Returns 0 when both passes succeeded, else 1.
// A source that does not open, fails to read, or changes between its open and
// the end of pass 2 (in its bytes, size, change time or identity) fails the
// compile with a line on standard error saying why. compiledFile, when given,
// receives the file that was opened.
[[nodiscard]] int compileSource(const std::string& sourceName, CompileContext& context,
                                std::optional<FileIdentity>* compiledFile = nullptr);

// How pass 2 comes about. The compiler derives it from what pass 1 recorded
// (see PassTwoPlan); compiling every line again is the slower way that tests
// and the checked builds compare the derived pass with.
enum class PassTwo { Derived, CompiledAgain };

// The same for a source already open in context.source (a buffer in memory,
// say); the source is closed afterwards. Builds with ZOLC_CHECK_PASS_TWO
// (Debug, sanitizer and fuzzing builds) run both kinds of pass 2 for a
// derived one and abort when they differ.
[[nodiscard]] int compileOpenSource(CompileContext& context, PassTwo passTwo = PassTwo::Derived);

// One pass (context.pass(), as reset made it) over the open source, compiling
// every line. Returns 0 or 1.
[[nodiscard]] int runPass(CompileContext& context);

// The same, with the plan: pass 1 records in it where its code ends; pass 2
// compiles no line but derives its code and messages from pass 1 (see
// PassTwoPlan), unless a missing label would change what the block
// statements after it do.
[[nodiscard]] int runPass(CompileContext& context, PassTwoPlan& plan);

}  // namespace zolc
