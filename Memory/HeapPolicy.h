#pragma once

namespace Quarn {
namespace Memory {

/// How the process heap hands out large blocks: two settings, one for start-up and one for
/// the rest of the run.
class HeapPolicy {
public:
    /// Start-up: one heap for all threads, and blocks of any size taken from it and kept in it
    /// when freed, so that the next one of a like size reuses pages already in memory. Start-up
    /// makes and drops many picture-sized buffers (decoded pictures, their converted copies,
    /// mipmap levels); given fresh from the system each time, their pages cost a fault apiece.
    static void forStartUp();
    /// The rest of the run: blocks of 256 KiB and more come straight from the system and go
    /// back to it when freed, and what start-up kept in the heap is given back now.
    static void forPlay();

    /// The size from which blocks come straight from the system after forPlay().
    static constexpr unsigned long s_LargeBlockBytes = 256 * 1024;
};

} // namespace Memory
} // namespace Quarn
