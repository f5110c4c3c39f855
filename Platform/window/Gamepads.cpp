/*
 * Keeps the open game controllers by instance id and turns SDL's controller events into the few
 * buttons the game uses. Once open has started the controller subsystem, added events open a pad
 * and removed events close it. Button events become South, West, Start, Back or None. leftStick
 * reads every open pad and returns the stick pushed farthest. close releases each pad and then the
 * subsystem, and the destructor calls it.
 */
#include "Platform/window/Gamepads.h"

#include <SDL.h>

#include <cstdio>
#include <map>

namespace Quarn {
namespace Platform {

namespace {

// A is the bottom face button and X the left one. Every other button gives None, which the caller
// ignores.
Gamepads::Button gameButton(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return Gamepads::Button::South;
    case SDL_CONTROLLER_BUTTON_X:
        return Gamepads::Button::West;
    case SDL_CONTROLLER_BUTTON_START:
        return Gamepads::Button::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
        return Gamepads::Button::Back;
    default:
        return Gamepads::Button::None;
    }
}

// The sum is taken in 64 bits because an axis reaches -32768, and two such squares, 2 x 32768² =
// 2,147,483,648, overflow int. Squares keep the order of lengths without a square root.
long long squaredLength(int x, int y) {
    return static_cast<long long>(x) * x + static_cast<long long>(y) * y;
}

} // namespace

struct Gamepads::State {
    bool open = false;
    /// The open pads by SDL's instance id, which their events carry.
    std::map<SDL_JoystickID, SDL_GameController*> pads;

    void plugged(int deviceIndex);
    void pulled(SDL_JoystickID id);
};

void Gamepads::State::plugged(int deviceIndex) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A negative id means the index no longer names a device. An id already held is skipped, so a
    // repeated added event does not open the pad twice.
    if (id < 0 || pads.count(id) != 0)
        return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (pad == nullptr) {
        std::fprintf(stderr, "Gamepads - cannot open the gamepad \"%s\" (%s)\n",
                     SDL_GameControllerNameForIndex(deviceIndex), SDL_GetError());
        return;
    }
    pads[id] = pad;
}

void Gamepads::State::pulled(SDL_JoystickID id) {
    auto it = pads.find(id);
    if (it == pads.end())
        return;
    SDL_GameControllerClose(it->second);
    pads.erase(it);
}

Gamepads::Gamepads() : m_State(new State) {}

Gamepads::~Gamepads() {
    close();
}

bool Gamepads::open() {
    // A second open returns at once, so the subsystem is started only once.
    if (m_State->open)
        return true;
    // The south button throws wherever a pad's maker prints its letters; a player who wants the
    // labels can still say so in the environment, which wins over this.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "Gamepads - no gamepads (%s)\n", SDL_GetError());
        return false;
    }
    m_State->open = true;
    return true;
}

void Gamepads::close() {
    State& s = *m_State;
    for (auto& pad : s.pads)
        SDL_GameControllerClose(pad.second);
    s.pads.clear();
    // The subsystem is quit only if open succeeded, which keeps init and quit paired and lets
    // close run more than once.
    if (s.open)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    s.open = false;
}

Gamepads::ButtonEvent Gamepads::handle(const SDL_Event& event) {
    ButtonEvent result;
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // For added events `which` is a device index, and for removed events it is an instance id.
        m_State->plugged(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        m_State->pulled(event.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        result.button = gameButton(event.cbutton.button);
        result.down = event.type == SDL_CONTROLLERBUTTONDOWN;
        break;
    default:
        break;
    }
    return result;
}

void Gamepads::leftStick(int& x, int& y) const {
    // Starting at 0,0 leaves the stick at rest when no pad is open. Ties keep the earlier pad in
    // id order. For sticks at (3000,4000) and (6000,0), the squares 25,000,000 and 36,000,000 pick
    // the second.
    x = y = 0;
    for (const auto& pad : m_State->pads) {
        const int padX = SDL_GameControllerGetAxis(pad.second, SDL_CONTROLLER_AXIS_LEFTX);
        const int padY = SDL_GameControllerGetAxis(pad.second, SDL_CONTROLLER_AXIS_LEFTY);
        if (squaredLength(padX, padY) > squaredLength(x, y)) {
            x = padX;
            y = padY;
        }
    }
}

int Gamepads::count() const {
    return static_cast<int>(m_State->pads.size());
}

} // namespace Platform
} // namespace Quarn
