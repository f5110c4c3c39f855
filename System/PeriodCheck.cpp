/*
 * Paces repeated work by comparing the milliseconds since a start against a period.
 * hasElapsedRestart moves the start to the moment it answers true, so each period counts from the
 * last firing.
 */
#include "System/PeriodCheck.h"

#include "System/Clock.h"

namespace Quarn {
namespace CppHelpers {

PeriodCheck::PeriodCheck(std::uint64_t period) : m_Period(period), m_Start(milliseconds()) {}

void PeriodCheck::setPeriod(std::uint64_t period) {
    m_Period = period;
    m_Start = milliseconds();
}

bool PeriodCheck::hasElapsed() const {
    return milliseconds() - m_Start > m_Period;
}

bool PeriodCheck::hasElapsedRestart() {
    std::uint64_t now = milliseconds();
    if (now - m_Start <= m_Period)
        return false;
    m_Start = now;
    return true;
}

} // namespace CppHelpers
} // namespace Quarn
