#pragma once

#include "Platform/gpu/Device.h"

namespace Quarn {
namespace Platform {

/// Internal to the device: the measuring probes of benchmarks. Counts, with the driver's
/// pipeline statistics, the vertices, triangles and fragments of the commands between begin
/// and end, and waits for the rasteriser to finish. The game never needs it.
class WorkCounter {
public:
    WorkCounter() = default;
    /// Deletes the queries (with the device's GL context current).
    ~WorkCounter();
    WorkCounter(const WorkCounter&) = delete;
    WorkCounter& operator=(const WorkCounter&) = delete;

    /// Starts counting (a count already running restarts); nothing when the driver cannot count.
    void begin();
    /// Stops counting and waits for the counts (each -1 when nothing was counted).
    Device::WorkCounts end();
    /// Waits until the rasteriser has carried out every command given so far.
    void finish();

private:
    unsigned m_Queries[3] = {}; ///< vertices, triangles, fragments (0: not made yet)
    bool m_Counting = false;
};

} // namespace Platform
} // namespace Quarn
