/*
 * Records a start on the millisecond clock and returns the milliseconds since it on each elapsed()
 * call.
 */
#include "System/Stopwatch.h"

#include "System/Clock.h"

namespace Quarn {
namespace CppHelpers {

Stopwatch::Stopwatch() : m_Start(milliseconds()) {}

void Stopwatch::start() {
    m_Start = milliseconds();
}

std::uint64_t Stopwatch::elapsed() const {
    return milliseconds() - m_Start;
}

} // namespace CppHelpers
} // namespace Quarn
