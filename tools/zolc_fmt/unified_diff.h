// A unified diff of two texts, as `diff -u` writes one (three lines of
// context), split at LF: a CR stays part of its line.
#pragma once

#include <string>
#include <string_view>

namespace zolc::fmt {

// Empty when the texts are equal.
std::string unifiedDiff(std::string_view before, std::string_view after, std::string_view name);

}  // namespace zolc::fmt
