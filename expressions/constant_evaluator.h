// Constant expressions: the array bounds of declarations, evaluated at compile
// time. Decimal numbers, + - * / % and parentheses; equal binding groups from
// the right.
#pragma once

#include <cstdint>
#include <string_view>

namespace zolc {

class CompileContext;

// Evaluates text into a 16-bit result (0 unless it succeeds). Returns 0, or 1
// after reporting message 30 and/or 27.
[[nodiscard]] int evaluateConstant(CompileContext& context, std::string_view text, std::int16_t& result);

}  // namespace zolc
