#pragma once

namespace Quarn {
namespace UIHelpers {

/// The application's callbacks, each a function that does nothing until assigned. Fill in
/// the ones wanted before SimpleUI::init. The shell runs its own handling of an event
/// first and then the callback.
struct UserCallbacks {
    /// Once per frame, between begin-scene and end-scene.
    void (*onRender)() = [] {};
    /// Key down / up, as a lower-case character (space 32).
    void (*onKeyPressed)(unsigned char key) = [](unsigned char) {};
    void (*onKeyUnpressed)(unsigned char key) = [](unsigned char) {};
    /// Esc went down (after onKeyPressed): true keeps the window open, false (the default)
    /// closes it.
    bool (*onEscape)() = [] { return false; };
    /// Raw key messages with the key's scan code.
    void (*onScanCodePressed)(unsigned char scanCode) = [](unsigned char) {};
    void (*onScanCodeUnpressed)(unsigned char scanCode) = [](unsigned char) {};
    /// A button went down (flags 1), up (flags 2) or both (3); code: left 1, middle 2, right 4.
    void (*onMouseButtonPressed)(int x, int y, int button, int flags) = [](int, int, int, int) {};
    /// Every mouse event, after the button callback.
    void (*onMouseMotion)(int x, int y) = [](int, int) {};
    /// The mouse wheel turned by `steps` notches: more than 0 away from the user.
    void (*onMouseWheel)(int steps) = [](int) {};
    /// Once per frame before drawing, when time advanced: now and elapsed, in milliseconds.
    void (*onAnimate)(double time, float elapsed) = [](double, float) {};
    /// Once at the end of init with the window size.
    void (*onReshape)(unsigned width, unsigned height) = [](unsigned, unsigned) {};
};

} // namespace UIHelpers
} // namespace Quarn
