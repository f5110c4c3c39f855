#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace Quarn {
namespace CppHelpers {

/// A stopwatch with a name that reports its time when stopped, as
/// "<name>: HH hours MM min SSs mmmm ms" on standard output (or the stream given).
class NamedStopwatch {
public:
    /// Starts at once; `out` receives the report (standard output unless given).
    explicit NamedStopwatch(const std::string& name, std::FILE* out = stdout);

    /// Restarts the measurement now.
    void start();
    /// Writes "%s: %2d hours %2d min %2ds %4d ms\n" (name, hours, minutes modulo 60, seconds
    /// modulo 60, milliseconds modulo 1000) and returns the elapsed milliseconds.
    std::uint64_t stop();

private:
    std::string m_Name;
    std::FILE* m_Out;
    std::uint64_t m_Start;
};

} // namespace CppHelpers
} // namespace Quarn
