/*
 * Attaches an SDL virtual joystick described as a game controller and drives its left stick and
 * buttons from code. It is given SDL_CONTROLLER_AXIS_MAX axes and SDL_CONTROLLER_BUTTON_MAX
 * buttons, so SDL's controller axis and button values also serve as its axis and button numbers,
 * which setLeftStick and setButton use directly. State keeps the opened joystick and its instance
 * id, which stays fixed while device indices shift.
 */
#include "Platform/window/VirtualGamepad.h"

#include "System/Fatal.h"

#include <SDL.h>

#include <string>

namespace Quarn {
namespace Platform {

namespace {

// South and West are places on the pad: SDL's A is the bottom face button and X the left one. None
// gives SDL_CONTROLLER_BUTTON_INVALID, which setButton ignores.
SDL_GameControllerButton controllerButton(Gamepads::Button button) {
    switch (button) {
    case Gamepads::Button::South:
        return SDL_CONTROLLER_BUTTON_A;
    case Gamepads::Button::West:
        return SDL_CONTROLLER_BUTTON_X;
    case Gamepads::Button::Start:
        return SDL_CONTROLLER_BUTTON_START;
    case Gamepads::Button::Back:
        return SDL_CONTROLLER_BUTTON_BACK;
    case Gamepads::Button::None:
        break;
    }
    return SDL_CONTROLLER_BUTTON_INVALID;
}

/// The device index SDL gives the joystick now (indices move as devices come and go), or -1.
int deviceIndexOf(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            return i;
    return -1;
}

} // namespace

struct VirtualGamepad::State {
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;
};

VirtualGamepad::VirtualGamepad() : m_State(new State) {
    // SDL counts joystick subsystem starts; each path after this ends with one matching
    // SDL_QuitSubSystem.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        throw Errors::Fatal("VirtualGamepad - no joystick system (%s)", SDL_GetError());
    SDL_VirtualJoystickDesc desc;
    // Fields not set below, such as the callbacks and the touchpad and sensor counts, stay zero or
    // null.
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // As a game controller, SDL maps its buttons and axes in the controller's own order.
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual gamepad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    // A negative index means attaching failed, and opening is tried only for a real index.
    m_State->joystick = index < 0 ? nullptr : SDL_JoystickOpen(index);
    if (m_State->joystick == nullptr) {
        // The error is copied before the cleanup calls, which may set SDL's error text again.
        const std::string why = SDL_GetError();
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        throw Errors::Fatal("VirtualGamepad - cannot attach a virtual gamepad (%s)", why.c_str());
    }
    m_State->id = SDL_JoystickInstanceID(m_State->joystick);
}

VirtualGamepad::~VirtualGamepad() {
    SDL_JoystickClose(m_State->joystick);
    // The index from attaching may have moved since, so it is found again through the instance id;
    // -1 means SDL no longer lists the pad, and nothing is detached.
    const int index = deviceIndexOf(m_State->id);
    if (index >= 0)
        SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void VirtualGamepad::setLeftStick(int x, int y) {
    // Each value is passed as SDL's 16-bit axis type, whose range is the -32768 .. 32767 the
    // header gives.
    SDL_JoystickSetVirtualAxis(m_State->joystick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
    SDL_JoystickSetVirtualAxis(m_State->joystick, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
}

void VirtualGamepad::setButton(Gamepads::Button button, bool down) {
    const SDL_GameControllerButton which = controllerButton(button);
    if (which != SDL_CONTROLLER_BUTTON_INVALID)
        SDL_JoystickSetVirtualButton(m_State->joystick, which, down ? SDL_PRESSED : SDL_RELEASED);
}

} // namespace Platform
} // namespace Quarn
