#include "Platform/window/DoublePress.h"

namespace Quarn {
namespace Platform {

DoublePress::DoublePress(std::uint64_t windowMs) : m_WindowMs(windowMs) {}

bool DoublePress::press(std::uint64_t nowMs) {
    if (m_Waiting && nowMs - m_FirstMs <= m_WindowMs) {
        m_Waiting = false;
        return true;
    }
    // Too late for the earlier press: this one opens a new pair.
    m_Waiting = true;
    m_FirstMs = nowMs;
    return false;
}

} // namespace Platform
} // namespace Quarn
