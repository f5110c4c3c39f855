#pragma once

#include <memory>

union SDL_Event;

namespace Quarn {
namespace Platform {

/// The gamepads plugged in, through SDL's game controller interface: any pad SDL's mapping
/// database knows (SDL_GAMECONTROLLERCONFIG, read by SDL itself, adds to it) is opened when it
/// is plugged in, or at open when it is already there, and closed when it goes. Face buttons
/// are named by their place (south, west), whatever their labels say. SDL passes on no pad
/// input while none of its windows has the keyboard focus, so a pad never plays a game in
/// the background.
class Gamepads {
public:
    /// The buttons the game uses.
    enum class Button { None, South, West, Start, Back };
    /// What one event did to a button (Button::None: nothing the game uses).
    struct ButtonEvent {
        Button button = Button::None;
        bool down = false;
    };

    Gamepads();
    /// Closes what is still open.
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    /// Starts SDL's game controller system; its events come with the others from then on.
    /// When it cannot start, says so once on standard error and returns false: the game goes
    /// on without pads.
    bool open();
    /// Closes every pad and the game controller system. Safe to call more than once.
    void close();

    /// Handles one event: a pad plugged in is opened, one pulled out closed; a button of the
    /// game's comes back as its ButtonEvent, anything else as Button::None.
    ButtonEvent handle(const SDL_Event& event);
    /// The left stick of the pad pushed furthest, each axis -32768 .. 32767; (0, 0) without a
    /// pad.
    void leftStick(int& x, int& y) const;
    /// How many pads are open.
    int count() const;

private:
    struct State;
    std::unique_ptr<State> m_State;
};

} // namespace Platform
} // namespace Quarn
