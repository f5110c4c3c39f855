#include "Memory/HeapPolicy.h"

#include <malloc.h>

namespace Quarn {
namespace Memory {

namespace {

/// Larger than anything start-up allocates at once, so that no block is mapped on its own.
constexpr int s_StartUpMapBytes = 64 << 20;
/// glibc's own trim threshold, which setting the mapping threshold fixes in place.
constexpr int s_TrimBytes = 128 * 1024;

} // namespace

void HeapPolicy::forStartUp() {
    // Every thread that allocates (the GL driver's three, the physics thread, sound) would
    // otherwise get a heap arena of its own, each holding freed memory resident: together
    // some 6 MB of a peak held under 150 MB. The threads allocate little while playing, so
    // sharing one heap costs no time worth measuring.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, s_StartUpMapBytes);
    // Freed space at the top of the heap stays too, until forPlay().
    mallopt(M_TRIM_THRESHOLD, s_StartUpMapBytes);
}

void HeapPolicy::forPlay() {
    // Blocks this large (decoded pictures, file images) go back to the system when freed,
    // instead of the threshold rising to keep them in the heap once the first is freed.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(s_LargeBlockBytes));
    mallopt(M_TRIM_THRESHOLD, s_TrimBytes);
    malloc_trim(0);
}

} // namespace Memory
} // namespace Quarn
