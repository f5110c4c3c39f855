#pragma once

#include <cstdint>

namespace Quarn {
namespace CppHelpers {

/// Measures the milliseconds since its last start on the millisecond clock.
class Stopwatch {
public:
    /// Starts at once.
    Stopwatch();

    /// Restarts the measurement now.
    void start();
    /// Milliseconds since the last start.
    std::uint64_t elapsed() const;

private:
    std::uint64_t m_Start;
};

} // namespace CppHelpers
} // namespace Quarn
