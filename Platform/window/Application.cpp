#include "Platform/window/Application.h"

#include "Platform/gpu/Letterbox.h"
#include "Platform/gpu/effect/ProgramCache.h"
#include "Platform/window/DoublePress.h"
#include "Platform/window/DriverNotices.h"
#include "Platform/window/Gamepads.h"
#include "Platform/window/PadCursor.h"
#include "Platform/window/WindowContext.h"
#include "System/Clock.h"
#include "System/Fatal.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>

namespace Quarn {
namespace Platform {

namespace {

/// The character a key stands for, or -1: SDL names printable keys by their lower-case
/// character (space 32, Esc 27, letters whatever the shift state).
int keyCharacter(SDL_Keycode key) {
    return key >= 0 && key < 128 ? static_cast<int>(key) : -1;
}

/// For start-up measurements: with TUMBLEWRECK_FIRST_FRAME set to "report" or "quit", the
/// moment the first frame has gone to the window is written to standard error on the
/// monotonic clock (which the measuring process shares); "quit" then ends the loop.
bool reportFirstFrame() {
    const char* mode = std::getenv("TUMBLEWRECK_FIRST_FRAME");
    if (mode == nullptr)
        return false;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "first frame shown at %lld us (monotonic clock)\n",
                 static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
    std::fflush(stderr);
    return std::string(mode) == "quit";
}

/// The framework's own keys, which the application never sees: Alt+Enter and F11 toggle
/// fullscreen.
bool isFullscreenKey(const SDL_Keysym& key) {
    return key.sym == SDLK_F11 ||
           ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0);
}

constexpr const char* s_GlThreadOption = "mesa_glthread";

/// Back pressed twice within this time quits.
constexpr std::uint64_t s_BackTwiceMs = 2000;
/// The keys the pad's Start and west buttons stand for.
constexpr unsigned char s_StartKey = ' ';
constexpr unsigned char s_WestKey = 'c';

/// The GL context, made with the driver's notice of the GL-thread option kept out of the log.
SDL_GLContext createContext(SDL_Window* window) {
    DriverNotices notices(std::string("ATTENTION: default value of option ") + s_GlThreadOption);
    return SDL_GL_CreateContext(window);
}

} // namespace

struct Application::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<Device> device;
    bool video = false;
    std::atomic<bool> quit{false};
    bool buttons[3] = {false, false, false}; // left, right, middle
    bool withMotion = false;
    /// Keys whose press the framework kept for itself, so that their release is kept too.
    bool ownKeyDown[SDL_NUM_SCANCODES] = {};
    DeviceCreatedCallback created;
    DeviceCallback reset, lost, destroyed;
    FrameRenderCallback frame;
    KeyboardCallback keyboard;
    MouseCallback mouse;
    MessageCallback message;
    EscapeCallback escape;
    WheelCallback wheel;
    Gamepads pads;
    PadCursor cursor;
    DoublePress backTwice{s_BackTwiceMs};
    /// When the stick last had its turn at the cursor (padTurned: there was one).
    std::uint64_t lastPadTurn = 0;
    bool padTurned = false;
    /// The window's size when not fullscreen, kept while it is and after it has closed.
    int windowedWidth = 0, windowedHeight = 0;
    /// Whether the window was fullscreen when it closed.
    bool closedFullscreen = false;

    void handle(const SDL_Event& e);
    /// A key down or up as the keyboard gives it: the raw message, then its character (if it
    /// has one); Esc quits.
    void key(SDL_Scancode code, int character, bool down);
    /// The mouse callback with the buttons' state at (x, y).
    void reportMouse(int x, int y);
    /// A pad's button as the mouse button or key it stands for; Back twice quits.
    void padButton(const Gamepads::ButtonEvent& event);
    /// Moves the cursor by the stick for the time since the last turn.
    void stepPad();
    bool isFullscreen() const;
    /// True when the key event was the framework's own (and has been acted on).
    bool ownKey(const SDL_KeyboardEvent& key);
    void toggleFullscreen();
    /// A cursor position in window points as a back-buffer pixel: through the drawable's
    /// density, then the letterbox; positions on the bars land on the picture's edge.
    void toBackBuffer(int pointX, int pointY, int& x, int& y) const;
};

bool Application::State::ownKey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    if (key.type == SDL_KEYUP) {
        if (code < 0 || code >= SDL_NUM_SCANCODES || !ownKeyDown[code])
            return false;
        ownKeyDown[code] = false;
        return true;
    }
    if (!isFullscreenKey(key.keysym))
        return false;
    if (code >= 0 && code < SDL_NUM_SCANCODES)
        ownKeyDown[code] = true;
    if (key.repeat == 0)
        toggleFullscreen();
    return true;
}

bool Application::State::isFullscreen() const {
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Application::State::toggleFullscreen() {
    if (window == nullptr)
        return;
    const bool on = isFullscreen();
    // Fullscreen, the window reports the screen's size; the size to come back to is kept here.
    if (!on)
        SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
    if (SDL_SetWindowFullscreen(window, on ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        std::fprintf(stderr, "Application - cannot %s fullscreen (%s)\n", on ? "leave" : "enter",
                     SDL_GetError());
        return;
    }
    // Left alone, a window can come back at the screen's size (SDL's off-screen driver) or at
    // its old size although another was asked for while it was fullscreen.
    if (on)
        SDL_SetWindowSize(window, windowedWidth, windowedHeight);
}

void Application::State::toBackBuffer(int pointX, int pointY, int& x, int& y) const {
    x = pointX;
    y = pointY;
    if (window == nullptr || device == nullptr)
        return;
    int pointsWide = 0, pointsHigh = 0, pixelsWide = 0, pixelsHigh = 0;
    SDL_GetWindowSize(window, &pointsWide, &pointsHigh);
    SDL_GL_GetDrawableSize(window, &pixelsWide, &pixelsHigh);
    if (pointsWide <= 0 || pointsHigh <= 0)
        return;
    const Letterbox box(static_cast<int>(device->backBufferWidth()),
                        static_cast<int>(device->backBufferHeight()), pixelsWide, pixelsHigh);
    box.pointToPicture(pointX, pointY, pointsWide, pointsHigh, x, y);
}

void Application::State::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        quit = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            quit = true;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!ownKey(e.key))
            key(e.key.keysym.scancode, keyCharacter(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.button.button == SDL_BUTTON_LEFT)
            buttons[0] = down;
        else if (e.button.button == SDL_BUTTON_RIGHT)
            buttons[1] = down;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
            buttons[2] = down;
        else
            break;
        int x = 0, y = 0;
        toBackBuffer(e.button.x, e.button.y, x, y);
        cursor.follow(x, y);
        reportMouse(x, y);
        break;
    }
    case SDL_MOUSEMOTION: {
        int x = 0, y = 0;
        toBackBuffer(e.motion.x, e.motion.y, x, y);
        cursor.follow(x, y);
        if (withMotion)
            reportMouse(x, y);
        break;
    }
    case SDL_MOUSEWHEEL: {
        // A "flipped" wheel reports the other way round; the application hears the notches
        // as the hand turned them.
        const int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (steps != 0 && wheel)
            wheel(steps);
        break;
    }
    default:
        padButton(pads.handle(e));
        break;
    }
}

void Application::State::key(SDL_Scancode code, int character, bool down) {
    if (message)
        message(down, static_cast<unsigned char>(code & 0xff));
    if (character >= 0 && keyboard)
        keyboard(static_cast<unsigned char>(character), down);
    if (down && character == SDLK_ESCAPE && !(escape && escape()))
        quit = true;
}

void Application::State::reportMouse(int x, int y) {
    if (mouse)
        mouse(buttons[0], buttons[1], buttons[2], x, y);
}

void Application::State::padButton(const Gamepads::ButtonEvent& event) {
    switch (event.button) {
    case Gamepads::Button::South:
        buttons[0] = event.down;
        reportMouse(cursor.x(), cursor.y());
        break;
    case Gamepads::Button::Start:
        key(SDL_SCANCODE_SPACE, s_StartKey, event.down);
        break;
    case Gamepads::Button::West:
        key(SDL_SCANCODE_C, s_WestKey, event.down);
        break;
    case Gamepads::Button::Back:
        if (event.down && backTwice.press(CppHelpers::milliseconds()))
            quit = true;
        break;
    case Gamepads::Button::None:
        break;
    }
}

void Application::State::stepPad() {
    const std::uint64_t now = CppHelpers::milliseconds();
    const double elapsed = padTurned ? static_cast<double>(now - lastPadTurn) : 0.0;
    lastPadTurn = now;
    padTurned = true;
    int stickX = 0, stickY = 0;
    pads.leftStick(stickX, stickY);
    if (cursor.step(stickX, stickY, elapsed) && withMotion)
        reportMouse(cursor.x(), cursor.y());
}

Application& Application::instance() {
    static Application s_Application;
    return s_Application;
}

Application::Application() : m_State(new State) {}

Application::~Application() {
    // Reached with a window still open only when the process ends without shutdown(): the
    // window system's own library ends the process when its display goes away, and asking the
    // vanished display to close the window then waits for an answer for ever. The system takes
    // back everything at exit, so nothing is closed here.
    if (m_State->window != nullptr || m_State->context != nullptr || m_State->device != nullptr) {
        (void)m_State.release();
        return;
    }
    shutdown();
}

void Application::init(const char* extraCommandLine) {
    // The extra command line only names the graphics interface; there is one here.
    (void)extraCommandLine;
    if (m_State->video)
        return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw Errors::Fatal("Application::init - cannot open a display (%s)", SDL_GetError());
    // When no real display answers, SDL falls back to its off-screen driver and the game would
    // run where nobody sees it. Only take an invisible driver when it was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool invisible =
        driver != nullptr && (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
    if (invisible && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Errors::Fatal(
            "Application::init - cannot open a display (no display answered; SDL offered only "
            "its '%s' driver)",
            driver);
    }
    State& s = *m_State;
    s.video = true;
    s.quit = false;
    // A pad's earlier presses and pace belong to the earlier session.
    s.backTwice = DoublePress(s_BackTwiceMs);
    s.padTurned = false;
    s.pads.open();
}

void Application::setDeviceCallbacks(DeviceCreatedCallback created, DeviceCallback reset, DeviceCallback lost,
                                     DeviceCallback destroyed) {
    m_State->created = std::move(created);
    m_State->reset = std::move(reset);
    m_State->lost = std::move(lost);
    m_State->destroyed = std::move(destroyed);
}

void Application::setFrameRenderCallback(FrameRenderCallback callback) {
    m_State->frame = std::move(callback);
}

void Application::createWindow(const char* title) {
    State& s = *m_State;
    if (!s.video)
        throw Errors::Fatal("Application::createWindow - the framework is not initialised");
    requestWindowContext();
    // Mesa's GL thread: draw calls are queued and executed on a thread of the driver's own, so
    // the frame's drawing neither waits for the software rasteriser nor runs its vertex work on
    // the render thread while the frame holds the world lock. A choice made in the environment
    // is kept; the driver's notice of the option is kept out of the start-up log.
    setenv(s_GlThreadOption, "true", 0);
    DriverNotices notices(std::string("ATTENTION: default value of option ") + s_GlThreadOption);
    const Uint32 flags =
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    s.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, flags);
    if (s.window == nullptr) {
        // A display with no depth-stencil buffer for windows still shows the game, drawn off
        // screen and copied at every size.
        requestWindowContext(false);
        s.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, flags);
    }
    if (s.window == nullptr)
        throw Errors::Fatal("Application::createWindow - cannot create the window (%s)", SDL_GetError());
    s.windowedWidth = s.windowedHeight = 0;
    s.closedFullscreen = false;
}

void Application::createDevice(bool windowed, UINT width, UINT height) {
    State& s = *m_State;
    if (s.window == nullptr)
        throw Errors::Fatal("Application::createDevice - no window");
    if (!windowed)
        throw Errors::Fatal("Application::createDevice - only windowed devices are made");
    SDL_SetWindowSize(s.window, static_cast<int>(width), static_cast<int>(height));
    SDL_SetWindowPosition(s.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    s.windowedWidth = static_cast<int>(width);
    s.windowedHeight = static_cast<int>(height);
    s.context = createContext(s.window);
    if (s.context == nullptr)
        throw Errors::Fatal("Application::createDevice - cannot create an OpenGL 3.3 core context (%s)",
                            SDL_GetError());
    SDL_GL_MakeCurrent(s.window, s.context);
    SDL_GL_SetSwapInterval(1); // vsync where the display offers it
    // Programs linked in an earlier run are taken from the user's cache folder.
    s.device.reset(new Device(width, height, ProgramCache::forCurrentContext()));
    s.cursor.setPicture(static_cast<int>(s.device->backBufferWidth()),
                        static_cast<int>(s.device->backBufferHeight()));
    SDL_ShowWindow(s.window);
    if (s.created)
        s.created(*s.device, s.device->backBufferWidth(), s.device->backBufferHeight());
}

void Application::setEscapeCallback(EscapeCallback callback) {
    m_State->escape = std::move(callback);
}

void Application::setKeyboardCallback(KeyboardCallback callback) {
    m_State->keyboard = std::move(callback);
}

void Application::setMouseCallback(MouseCallback callback, bool withMotion) {
    m_State->mouse = std::move(callback);
    m_State->withMotion = withMotion;
}

void Application::setMessageCallback(MessageCallback callback) {
    m_State->message = std::move(callback);
}

void Application::setWheelCallback(WheelCallback callback) {
    m_State->wheel = std::move(callback);
}

void Application::mainLoop() {
    State& s = *m_State;
    if (s.device == nullptr)
        throw Errors::Fatal("Application::mainLoop - no device");
    bool first = true;
    while (!s.quit) {
        pumpEvents();
        if (s.quit)
            break;
        // The size the events left decides where this frame is drawn: straight into the window
        // at the back buffer's size, else off screen and scaled when presented.
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(s.window, &w, &h);
        s.device->useWindow(w, h);
        if (s.frame)
            s.frame(*s.device);
        s.device->presentToWindow(w, h);
        SDL_GL_SwapWindow(s.window);
        if (first && reportFirstFrame())
            s.quit = true;
        first = false;
    }
}

void Application::pumpEvents() {
    State& s = *m_State;
    if (!s.video)
        return;
    SDL_Event e;
    while (!s.quit && SDL_PollEvent(&e))
        s.handle(e);
    if (!s.quit)
        s.stepPad();
}

void Application::quit() {
    m_State->quit = true;
    if (m_State->video) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
}

void Application::setFullscreen(bool on) {
    State& s = *m_State;
    if (s.window != nullptr && s.isFullscreen() != on)
        s.toggleFullscreen();
}

bool Application::fullscreen() const {
    return m_State->window != nullptr ? m_State->isFullscreen() : m_State->closedFullscreen;
}

void Application::resizeWindow(int width, int height) {
    if (width < 1 || height < 1)
        throw Errors::Fatal("Application::resizeWindow - %d x %d is not a window size", width, height);
    State& s = *m_State;
    if (s.window == nullptr)
        return;
    s.windowedWidth = width;
    s.windowedHeight = height;
    if (s.isFullscreen())
        return; // taken when the window leaves fullscreen
    SDL_SetWindowSize(s.window, width, height);
    SDL_SetWindowPosition(s.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void Application::windowedSize(int& width, int& height) const {
    const State& s = *m_State;
    if (s.window != nullptr && !s.isFullscreen()) {
        SDL_GetWindowSize(s.window, &width, &height);
        return;
    }
    width = s.windowedWidth;
    height = s.windowedHeight;
}

void Application::setPadDeadZone(int deadZone) {
    m_State->cursor.setDeadZone(deadZone);
}

void Application::raiseWindow() {
    if (m_State->window != nullptr)
        SDL_RaiseWindow(m_State->window);
}

void Application::shutdown() {
    State& s = *m_State;
    if (s.device != nullptr && s.destroyed)
        s.destroyed();
    s.device.reset();
    if (s.window != nullptr) {
        windowedSize(s.windowedWidth, s.windowedHeight);
        s.closedFullscreen = s.isFullscreen();
    }
    if (s.context != nullptr)
        SDL_GL_DeleteContext(s.context);
    s.context = nullptr;
    if (s.window != nullptr)
        SDL_DestroyWindow(s.window);
    s.window = nullptr;
    s.pads.close();
    if (s.video)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s.video = false;
}

Device* Application::device() const {
    return m_State->device.get();
}

void* Application::window() const {
    return m_State->window;
}

} // namespace Platform
} // namespace Quarn
