#include "live_heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#elif defined(__APPLE__)
#include <malloc/malloc.h>
#else
#error "liveHeapBytes needs the heap statistics of glibc or of macOS"
#endif

namespace tarvello::bench {

// Small blocks in use plus the large ones the allocator maps on their own.
std::size_t liveHeapBytes() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    malloc_statistics_t statistics;
    malloc_zone_statistics(nullptr, &statistics);
    return statistics.size_in_use;
#endif
}

}  // namespace tarvello::bench
