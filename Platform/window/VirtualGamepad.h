#pragma once

#include "Platform/window/Gamepads.h"

#include <memory>

namespace Quarn {
namespace Platform {

/// A gamepad that exists only inside this process (SDL's virtual joystick, with a game
/// controller's buttons and sticks), for tests and tools that play with a pad and no
/// hardware. SDL sees it plugged in like any other: the application opens it when it next
/// handles its events, and what is set here reaches it at that point too.
class VirtualGamepad {
public:
    /// Plugs the pad in. Throws Fatal "VirtualGamepad - ..." when SDL cannot make one.
    VirtualGamepad();
    /// Pulls the pad out.
    ~VirtualGamepad();
    VirtualGamepad(const VirtualGamepad&) = delete;
    VirtualGamepad& operator=(const VirtualGamepad&) = delete;

    /// Holds the left stick at (x, y), each -32768 .. 32767 (y grows downwards).
    void setLeftStick(int x, int y);
    /// Presses (down) or releases one of the game's buttons.
    void setButton(Gamepads::Button button, bool down);

private:
    struct State;
    std::unique_ptr<State> m_State;
};

} // namespace Platform
} // namespace Quarn
