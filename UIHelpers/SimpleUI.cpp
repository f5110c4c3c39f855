/*
 * Runs the application shell on the platform Application singleton. init creates the window and
 * the device and routes window events into the handlers here. Those handlers share one
 * function-local Shell holding the callbacks, the sizes, the mouse-button state, the last frame
 * time and the camera. Each handler updates the camera first and then calls the matching user
 * callback.
 */
#include "UIHelpers/SimpleUI.h"

#include "D3DHelpers/D3DException.h"
#include "Platform/window/Application.h"
#include "Platform/window/MessageBox.h"
#include "System/Clock.h"
#include "UIHelpers/MouseButtons.h"

namespace Quarn {
namespace UIHelpers {

using Platform::Application;

namespace {

// Holds all shell state once for the process; width and height are the last reshape size, while
// backBufferWidth and backBufferHeight are the device's size.
struct Shell {
    UserCallbacks callbacks;
    unsigned backBufferWidth = 0, backBufferHeight = 0;
    unsigned width = 0, height = 0;
    MouseButtons buttons;
    double previous = -1.0; // no frame yet
    Trackball trackball;
};

// The function-local static is built on first use, so the handlers can run even before init.
Shell& shell() {
    static Shell s_Shell;
    return s_Shell;
}

} // namespace

UserCallbacks& SimpleUI::callbacks() {
    return shell().callbacks;
}

void SimpleUI::init(unsigned width, unsigned height) {
    Application& app = Application::instance();
    try {
        app.init("foo -forceapi:9");
        // Only the device-created event does work here; the three other device callbacks get empty
        // handlers.
        app.setDeviceCallbacks([](Platform::Device&, unsigned w, unsigned h) { deviceCreated(w, h); }, [] {},
                               [] {}, [] {});
        app.setFrameRenderCallback([](Platform::Device&) { frame(); });
        app.createWindow("Tumblewreck [v1.02] - figures flung at crates, made with ODE and SDL");
        app.createDevice(true, width, height);
    } catch (const Errors::Fatal& e) {
        // Framework failures are shown to the player before the program ends.
        Platform::showMessageBox("Tumblewreck", e.message(), Platform::MessageBoxKind::Error);
        // Rethrows the same Fatal after the message box, so the caller still receives it.
        throw;
    }
    app.setKeyboardCallback(keyboard);
    app.setMouseCallback(mouse, true);
    app.setMessageCallback(rawKey);
    app.setWheelCallback(wheel);
    app.setEscapeCallback([] { return shell().callbacks.onEscape(); });
    // Delivers the requested size to the camera and to onReshape once, before any frame.
    reshape(width, height);
}

void SimpleUI::mainLoop() {
    Application::instance().mainLoop();
}

void SimpleUI::quit() {
    Application::instance().quit();
}

void SimpleUI::shutdown() {
    Application::instance().shutdown();
}

void SimpleUI::bringToFront() {
    Application::instance().raiseWindow();
}

void SimpleUI::setFullscreen(bool on) {
    Application::instance().setFullscreen(on);
}

bool SimpleUI::isFullscreen() {
    return Application::instance().fullscreen();
}

void SimpleUI::resizeWindow(int width, int height) {
    Application::instance().resizeWindow(width, height);
}

void SimpleUI::windowedSize(int& width, int& height) {
    Application::instance().windowedSize(width, height);
}

void SimpleUI::setPadDeadZone(int deadZone) {
    Application::instance().setPadDeadZone(deadZone);
}

Platform::Device* SimpleUI::device() {
    return Application::instance().device();
}

void* SimpleUI::window() {
    return Application::instance().window();
}

unsigned SimpleUI::backBufferWidth() {
    return shell().backBufferWidth;
}

unsigned SimpleUI::backBufferHeight() {
    return shell().backBufferHeight;
}

Trackball& SimpleUI::trackball() {
    return shell().trackball;
}

Math::Matrix4x4 SimpleUI::viewMatrix() {
    return shell().trackball.viewMatrix();
}

void SimpleUI::setWalkMode(bool on) {
    shell().trackball.setWalkMode(on);
}

void SimpleUI::deviceCreated(unsigned width, unsigned height) {
    shell().backBufferWidth = width;
    shell().backBufferHeight = height;
}

void SimpleUI::frame() {
    Shell& s = shell();
    double now = static_cast<double>(CppHelpers::milliseconds());
    // The first frame after start-up or resetTiming takes its own time as previous, so elapsed is
    // 0 and no animation step runs.
    if (s.previous < 0.0)
        s.previous = now;
    float elapsed = static_cast<float>(now - s.previous);
    // Only advancing time animates: when two frames fall in the same millisecond, previous stays
    // unchanged, so the next step covers both frames.
    if (elapsed > 0.0f) {
        s.trackball.walk(elapsed);
        s.callbacks.onAnimate(now, elapsed);
        s.previous = now;
    }
    if (QUARN_DIRECT3D_DEVICE == nullptr)
        throw D3DHelpers::D3DException("Error %s (line %d, file %s)", "QUARN_DIRECT3D_DEVICE->BeginScene()",
                                       __LINE__, __FILE__);
    QUARN_D3D_CHECK(QUARN_DIRECT3D_DEVICE->BeginScene());
    s.callbacks.onRender();
    QUARN_D3D_CHECK(QUARN_DIRECT3D_DEVICE->EndScene());
}

void SimpleUI::keyboard(unsigned char key, bool down) {
    Shell& s = shell();
    if (down) {
        s.trackball.keyPressed(key);
        s.callbacks.onKeyPressed(key);
    } else {
        s.trackball.keyUnpressed(key);
        s.callbacks.onKeyUnpressed(key);
    }
}

void SimpleUI::rawKey(bool down, unsigned char scanCode) {
    if (down)
        shell().callbacks.onScanCodePressed(scanCode);
    else
        shell().callbacks.onScanCodeUnpressed(scanCode);
}

void SimpleUI::mouse(bool left, bool right, bool middle, int x, int y) {
    Shell& s = shell();
    // Button edges come from MouseButtons. For example, holding left and then adding right gives
    // flags 1 with code 2, since both buttons held together count as middle.
    MouseButtons::Event event = s.buttons.update(left, right, middle);
    if (event.flags != 0) {
        if (event.flags & 1)
            s.trackball.buttonPressed(x, y, event.code);
        if (event.flags & 2)
            s.trackball.buttonReleased(event.code);
        // A press and a release in the same event reach the user in one call; event.code is then
        // the released button.
        s.callbacks.onMouseButtonPressed(x, y, event.code, event.flags);
    }
    // Motion is passed on at every call, with or without a button change, after the camera has
    // seen any press.
    s.trackball.motion(x, y);
    s.callbacks.onMouseMotion(x, y);
}

void SimpleUI::wheel(int steps) {
    shell().callbacks.onMouseWheel(steps);
}

void SimpleUI::reshape(unsigned width, unsigned height) {
    Shell& s = shell();
    s.width = width;
    s.height = height;
    s.trackball.reshape(width, height);
    s.callbacks.onReshape(width, height);
}

void SimpleUI::resetTiming() {
    shell().previous = -1.0;
    // Assigning a fresh MouseButtons forgets the held buttons, so a button still down counts as
    // newly pressed on the next mouse event.
    shell().buttons = MouseButtons();
}

} // namespace UIHelpers
} // namespace Quarn
