// Test support: whether this build runs under AddressSanitizer, which reserves
// far more address space for itself than a test's memory limit allows.
#pragma once

namespace zolc::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool AddressSanitizer = true;
#else
inline constexpr bool AddressSanitizer = false;
#endif
#else
inline constexpr bool AddressSanitizer = false;
#endif

}  // namespace zolc::testing
