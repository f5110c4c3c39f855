/*
 * Serves the program's millisecond clock. milliseconds() reads the source installed by
 * setMillisecondsSource when one is set, and CLOCK_MONOTONIC otherwise; the atomic pointer lets
 * any thread swap or read the source.
 */
#include "System/Clock.h"

#include "System/Fatal.h"

#include <atomic>
#include <ctime>

namespace Quarn {
namespace CppHelpers {

namespace {

std::atomic<MillisecondsSource> s_Source{nullptr};

std::uint64_t monotonicMilliseconds() {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        throw Errors::Fatal("**ASSERT FAILED** clock_gettime(CLOCK_MONOTONIC), file %s, line %d", __FILE__,
                            __LINE__);
    // Whole seconds are scaled to milliseconds and the nanoseconds are cut to whole milliseconds,
    // so 2 s and 345,678,901 ns give 2345.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

} // namespace

std::uint64_t milliseconds() {
    MillisecondsSource source = s_Source.load(std::memory_order_acquire);
    return source ? source() : monotonicMilliseconds();
}

void setMillisecondsSource(MillisecondsSource source) {
    s_Source.store(source, std::memory_order_release);
}

} // namespace CppHelpers
} // namespace Quarn
