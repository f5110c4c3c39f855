#pragma once

#include "Platform/gpu/Device.h"

#include <functional>
#include <memory>

namespace Quarn {
namespace Platform {

/// The application framework: one window with an OpenGL context and the graphics device
/// drawing into it, the message loop, and the window's events turned into callbacks.
/// One process-wide instance; every call runs on the thread that called init, except
/// quit. Keys arrive as lower-case characters (space 32, Esc 27); keys without a
/// character are delivered only as raw key messages.
///
/// The window can be resized, maximised and made fullscreen (on the desktop's resolution)
/// while the device keeps its back-buffer size: presenting scales the picture to the
/// window's drawable area in pixels (not screen points, so high-density displays are
/// served), aspect kept, with black bars; at the back buffer's own size the frame is drawn
/// straight into the window instead. Alt+Enter and F11 toggle fullscreen; like Esc they
/// are the framework's keys and reach no keyboard or message callback.
///
/// Gamepads (see Gamepads) play through the same callbacks: the left stick moves the cursor
/// (see PadCursor) and reaches the mouse callback as motion, once a frame while it is pushed
/// beyond its dead zone; the south button is the left mouse button, at that cursor; Start is
/// the space key and the west button the `c` key, as the keyboard and message callbacks
/// see them, down and up; Back pressed twice within two seconds quits, as quit does.
class Application {
public:
    /// Device events: created (with the back-buffer width and height), reset, lost,
    /// destroyed. Only "created" and "destroyed" happen on this platform.
    using DeviceCreatedCallback = std::function<void(Device& device, UINT width, UINT height)>;
    using DeviceCallback = std::function<void()>;
    /// Once per loop iteration; the framework presents the back buffer afterwards.
    using FrameRenderCallback = std::function<void(Device& device)>;
    /// Key down or up, as a lower-case character.
    using KeyboardCallback = std::function<void(unsigned char key, bool down)>;
    /// Every button change and (when asked for) every motion: the button states now and the
    /// cursor position in back-buffer pixels from the picture's top-left corner, whatever
    /// the window's size; positions on the bars are clamped to the picture's edge.
    using MouseCallback = std::function<void(bool left, bool right, bool middle, int x, int y)>;
    /// Raw key messages: down or up with the key's scan code (low 8 bits).
    using MessageCallback = std::function<void(bool keyDown, unsigned char scanCode)>;
    /// Esc went down (after the keyboard callback heard it): true when the application took it
    /// for itself, and the loop goes on instead of ending.
    using EscapeCallback = std::function<bool()>;
    /// The mouse wheel turned by a number of notches: more than 0 away from the user, less
    /// than 0 towards them, whatever the system's "natural scrolling" setting.
    using WheelCallback = std::function<void(int steps)>;

    /// The process-wide framework.
    static Application& instance();

    /// Initialises the video system (a display is needed; sound opens on its own, see
    /// SoundChannel) and the gamepads (none need be there; see Gamepads). The extra command line is accepted
    /// as the framework's own switches; only "-forceapi:9" has a meaning (the graphics device, which is
    /// always used) and the others are ignored. The process's own command line is never parsed. Throws Fatal
    /// "Application::init - cannot open a display (...)" when there is none.
    void init(const char* extraCommandLine);
    /// Device event callbacks (any may be empty).
    void setDeviceCallbacks(DeviceCreatedCallback created, DeviceCallback reset, DeviceCallback lost,
                            DeviceCallback destroyed);
    void setFrameRenderCallback(FrameRenderCallback callback);
    /// Opens the window, hidden until createDevice gives it its size. Throws Fatal on failure.
    void createWindow(const char* title);
    /// Gives the window a width x height client area (in screen points) with a GL context,
    /// vsync on, and a device whose back buffer has that size in pixels; calls the device-created callback
    /// and makes the device the process-wide one. `windowed` must be true. Throws Fatal on failure.
    void createDevice(bool windowed, UINT width, UINT height);
    void setKeyboardCallback(KeyboardCallback callback);
    /// `withMotion`: also report motion without button changes.
    void setMouseCallback(MouseCallback callback, bool withMotion);
    void setMessageCallback(MessageCallback callback);
    void setWheelCallback(WheelCallback callback);
    void setEscapeCallback(EscapeCallback callback);

    /// Runs the message loop until the window closes (Esc, the close button or quit):
    /// events go to the callbacks (pumpEvents), then one frame is rendered and presented with
    /// vsync. Exceptions from callbacks leave the loop and reach the caller.
    void mainLoop();
    /// One turn of the loop without the frame: every waiting event goes to its callback, then
    /// a pushed stick moves the cursor by the time since the last turn. Stops early once the
    /// loop is asked to end. Needs init.
    void pumpEvents();
    /// Asks the loop to end after the current iteration; safe from any thread.
    void quit();
    /// Switches desktop fullscreen on or off (off restores the earlier window size), as
    /// Alt+Enter and F11 do; nothing happens before createWindow. A refusal by the window
    /// system is reported on standard error and the window stays as it was.
    void setFullscreen(bool on);
    /// True while the window is fullscreen; after shutdown, whether it was when it closed.
    bool fullscreen() const;
    /// Gives the window a client area of width x height screen points (both at least 1), the
    /// back buffer keeping its size; a windowed window is centred again. While fullscreen the
    /// window keeps the screen and takes this size when it leaves it. Nothing happens before
    /// createWindow. Throws Fatal "Application::resizeWindow - ..." for a size below 1.
    void resizeWindow(int width, int height);
    /// The window's size in screen points when it is not fullscreen: its size now, or, while
    /// fullscreen, the size it had before (and will have again). After shutdown, the size it
    /// had when it closed; 0 x 0 before createWindow.
    void windowedSize(int& width, int& height) const;
    /// The stick deflection (of 32767) below which a pad's stick rests; clamped to
    /// 0 .. 32766. 8000 until set.
    void setPadDeadZone(int deadZone);
    /// Brings the window to the foreground.
    void raiseWindow();
    /// Calls the device-destroyed callback, destroys device, context and window, and closes
    /// the video system. Safe to call more than once.
    void shutdown();

    /// The device (null before createDevice).
    Device* device() const;
    /// Opaque handle of the window (null before createWindow).
    void* window() const;

private:
    Application();
    ~Application();
    struct State;
    std::unique_ptr<State> m_State;
};

} // namespace Platform
} // namespace Quarn
