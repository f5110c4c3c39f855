#pragma once

#include <cstdint>

namespace Quarn {
namespace CppHelpers {

/// Tells whether more than a period has passed since its start, for pacing repeated work.
class PeriodCheck {
public:
    /// Sets the period (milliseconds) and starts now.
    explicit PeriodCheck(std::uint64_t period = 0);

    /// Sets a new period and restarts now.
    void setPeriod(std::uint64_t period);
    /// True when strictly more than the period has passed since the start; the start stays.
    bool hasElapsed() const;
    /// Like hasElapsed(), but a true answer also restarts the period now.
    bool hasElapsedRestart();

private:
    std::uint64_t m_Period;
    std::uint64_t m_Start;
};

} // namespace CppHelpers
} // namespace Quarn
