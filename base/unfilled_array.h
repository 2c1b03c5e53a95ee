// An array of plain values whose contents are written before they are read.
//
// The same as std::make_unique_for_overwrite<T[]>, which not every standard
// library the compiler is built with provides (libc++ has it from release 16
// on; the browser build's is older).
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace zolc {

template <class T>
std::unique_ptr<T[]> makeUnfilledArray(std::size_t count) {
  static_assert(std::is_trivially_default_constructible_v<T>, "only plain values may be left unset");
  return std::unique_ptr<T[]>(new T[count]);  // default-initialised: no zero fill
}

}  // namespace zolc
