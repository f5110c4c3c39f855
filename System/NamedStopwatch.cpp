/*
 * Times a span on the millisecond clock from construction or start() until stop(). stop() prints
 * the elapsed time, split into hours, minutes, seconds and milliseconds, on the chosen stream.
 */
#include "System/NamedStopwatch.h"

#include "System/Clock.h"

namespace Quarn {
namespace CppHelpers {

NamedStopwatch::NamedStopwatch(const std::string& name, std::FILE* out)
    : m_Name(name), m_Out(out), m_Start(milliseconds()) {}

void NamedStopwatch::start() {
    m_Start = milliseconds();
}

std::uint64_t NamedStopwatch::stop() {
    std::uint64_t elapsed = milliseconds() - m_Start;
    // For example, 3,725,042 ms gives 1 hour, 2 min, 5 s and 42 ms.
    int hours = static_cast<int>(elapsed / 3600000u);
    int minutes = static_cast<int>(elapsed / 60000u % 60u);
    int seconds = static_cast<int>(elapsed / 1000u % 60u);
    int millis = static_cast<int>(elapsed % 1000u);
    std::fprintf(m_Out, "%s: %2d hours %2d min %2ds %4d ms\n", m_Name.c_str(), hours, minutes, seconds,
                 millis);
    std::fflush(m_Out);
    return elapsed;
}

} // namespace CppHelpers
} // namespace Quarn
