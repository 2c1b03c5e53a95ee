// Makes allocations fail on request: the test binary replaces the global
// operator new, which behaves as the standard one until a test arms it.
#pragma once

#include <cstddef>

namespace zolc::testing {

// The next count allocations throw std::bad_alloc.
void failNextAllocations(int count);
// Every allocation of at least size bytes throws std::bad_alloc.
void failAllocationsFrom(std::size_t size);
// Allocations succeed again.
void stopFailingAllocations();

}  // namespace zolc::testing
