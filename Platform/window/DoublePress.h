#pragma once

#include <cstdint>

namespace Quarn {
namespace Platform {

/// Two presses of one button close together, for an action a single stray press must not
/// set off (a gamepad's Back pressed twice quits the game).
class DoublePress {
public:
    /// The longest time from the first press to the second that still counts, in ms.
    explicit DoublePress(std::uint64_t windowMs);

    /// A press at `nowMs` (a clock that never goes back). True when it is the second of two
    /// within the window; that pair is then used up, so a third press starts a new one.
    bool press(std::uint64_t nowMs);

private:
    std::uint64_t m_WindowMs;
    bool m_Waiting = false;
    std::uint64_t m_FirstMs = 0;
};

} // namespace Platform
} // namespace Quarn
