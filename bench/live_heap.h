#pragma once

// Bytes the process holds on the heap right now, from the C library's own statistics, so a
// benchmark can weigh what a step keeps without slowing the allocations it times.

#include <cstddef>

namespace tarvello::bench {

std::size_t liveHeapBytes();

}  // namespace tarvello::bench
