#include "tests/support/allocation_failures.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

int failingCount = 0;
std::size_t failingFrom = SIZE_MAX;

}  // namespace

// (The pair is malloc and free, which the compiler cannot tell from a mismatch.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (failingCount > 0) {
    --failingCount;
    throw std::bad_alloc();
  }
  if (size >= failingFrom) throw std::bad_alloc();
  if (void* memory = std::malloc(size > 0 ? size : 1)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
// The nothrow forms (std::stable_sort's buffer, for one) as well, so that
// every allocation that the replaced delete frees came from malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace zolc::testing {

void failNextAllocations(int count) { failingCount = count; }
void failAllocationsFrom(std::size_t size) { failingFrom = size; }
void stopFailingAllocations() {
  failingCount = 0;
  failingFrom = SIZE_MAX;
}

}  // namespace zolc::testing
