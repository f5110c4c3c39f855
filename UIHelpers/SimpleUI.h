#pragma once

#include "Math/Matrix4x4.h"
#include "Platform/gpu/Device.h"
#include "UIHelpers/Trackball.h"
#include "UIHelpers/UserCallbacks.h"

namespace Quarn {
namespace UIHelpers {

/// The application shell: one window with the graphics device, the message loop, frame
/// timing, the application's callbacks and the camera. One process-wide shell; all its
/// events run on the thread that runs mainLoop. A gamepad plays through the same callbacks:
/// its left stick moves the cursor as the mouse does (onMouseMotion, once a frame while
/// pushed), its south button is the left mouse button, Start the space key, the west button
/// `c`, and Back twice within two seconds quits.
class SimpleUI {
public:
    /// The application's callbacks; assign them before init.
    static UserCallbacks& callbacks();

    /// Opens the window "Tumblewreck [v1.02] ..." with a windowed device of width x height,
    /// registers the event handlers and ends with reshape(width, height). Throws Fatal when
    /// there is no display or no usable GL context.
    static void init(unsigned width, unsigned height);
    /// Runs the message loop until the window closes (Esc closes it).
    static void mainLoop();
    /// Asks the loop to end.
    static void quit();
    /// Closes the window and the device.
    static void shutdown();
    /// Brings the window to the foreground.
    static void bringToFront();
    /// Switches the window to desktop fullscreen or back to its earlier size (Alt+Enter and
    /// F11 do the same); the back buffer keeps its size either way.
    static void setFullscreen(bool on);
    /// True while the window is fullscreen (after shutdown: whether it was when it closed).
    static bool isFullscreen();
    /// Gives the window a client area of width x height screen points (call after init), the
    /// back buffer keeping its size. While fullscreen, the window takes that size when it
    /// leaves fullscreen. Throws Fatal for a width or height below 1.
    static void resizeWindow(int width, int height);
    /// The window's size in screen points when not fullscreen: its size now, or the size it
    /// had before going fullscreen (and will have again). Valid until shutdown and after it,
    /// with the size it had when it closed.
    static void windowedSize(int& width, int& height);
    /// The gamepad stick's dead zone, of 32767 (8000 until set; clamped to 0 .. 32766): a
    /// stick pushed no further rests and moves nothing.
    static void setPadDeadZone(int deadZone);

    static Platform::Device* device();
    static void* window();
    /// Back-buffer size, stored by the device-created event.
    static unsigned backBufferWidth();
    static unsigned backBufferHeight();

    /// The process-wide camera.
    static Trackball& trackball();
    /// The camera's view matrix.
    static Math::Matrix4x4 viewMatrix();
    /// Switches the camera's walk mode, keeping the view.
    static void setWalkMode(bool on);

    /// Event handlers, public so that they can be driven without a window.
    /// Device created: stores the back-buffer size.
    static void deviceCreated(unsigned width, unsigned height);
    /// One frame: time, walk step and onAnimate when time advanced, then BeginScene,
    /// onRender, EndScene on the process-wide device. A failing begin or end throws
    /// D3DException naming "QUARN_DIRECT3D_DEVICE->BeginScene()" / "...EndScene()".
    static void frame();
    /// Key down or up (walk keys, then onKeyPressed / onKeyUnpressed).
    static void keyboard(unsigned char key, bool down);
    /// Raw key message (onScanCodePressed / onScanCodeUnpressed).
    static void rawKey(bool down, unsigned char scanCode);
    /// Mouse state (button events, drag bookkeeping, motion).
    static void mouse(bool left, bool right, bool middle, int x, int y);
    /// The mouse wheel turned (onMouseWheel).
    static void wheel(int steps);
    /// Stores the size in the camera and calls onReshape.
    static void reshape(unsigned width, unsigned height);
    /// Forgets the previous frame's time (the next frame has elapsed 0) and the mouse
    /// state, as at start-up.
    static void resetTiming();
};

} // namespace UIHelpers
} // namespace Quarn
