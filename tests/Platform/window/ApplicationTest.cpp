#include "Platform/window/Application.h"
#include "Platform/window/VirtualGamepad.h"
#include "System/Fatal.h"

#include "support/TestClock.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace Quarn::Platform;
using Button = Gamepads::Button;

namespace {

/// What the application's callbacks saw, in order.
std::string s_Log;

/// The framework with a real window, GL context and device, opened on SDL's off-screen driver
/// unless SDL_VIDEODRIVER names another (window_size_remembered.sh runs the window's cases on a
/// display with a window manager).
class OpenApplication : public ::testing::Test {
protected:
    static constexpr unsigned s_Width = 640, s_Height = 480;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // SDL passes no pad input on while none of its windows has the keyboard focus, and an
        // off-screen window never gets it.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        s_Log.clear();
        Application& a = app();
        a.init("");
        a.setMouseCallback(
            [](bool l, bool r, bool m, int x, int y) {
                s_Log += "mouse " + std::to_string(l) + std::to_string(r) + std::to_string(m) + " at " +
                         std::to_string(x) + " " + std::to_string(y) + ";";
            },
            true);
        a.setKeyboardCallback([](unsigned char key, bool down) {
            s_Log += std::string("key ") + (down ? "down " : "up ") + std::to_string(key) + ";";
        });
        a.setMessageCallback([](bool down, unsigned char code) {
            s_Log += std::string("scan ") + (down ? "down " : "up ") + std::to_string(code) + ";";
        });
        a.setWheelCallback([](int steps) { s_Log += "wheel " + std::to_string(steps) + ";"; });
        a.createWindow("Application test");
        a.createDevice(true, s_Width, s_Height);
    }
    void TearDown() override {
        app().shutdown();
        app().setMouseCallback(nullptr, false);
        app().setKeyboardCallback(nullptr);
        app().setMessageCallback(nullptr);
        app().setWheelCallback(nullptr);
        app().setFrameRenderCallback(nullptr);
    }

    static Application& app() { return Application::instance(); }

    /// The window's size as the window system reports it.
    static std::string reportedSize() {
        int w = 0, h = 0;
        SDL_GetWindowSize(static_cast<SDL_Window*>(app().window()), &w, &h);
        return std::to_string(w) + "x" + std::to_string(h);
    }
    static std::string windowedSize() {
        int w = -1, h = -1;
        app().windowedSize(w, h);
        return std::to_string(w) + "x" + std::to_string(h);
    }
    /// Lets the window system's answers come in.
    static void settle() {
        for (int i = 0; i < 10; ++i) {
            app().pumpEvents();
            SDL_Delay(20);
        }
    }
    /// What one turn of the loop's events delivered.
    static std::string turn() {
        s_Log.clear();
        app().pumpEvents();
        return s_Log;
    }
};

/// The window's shape.
class ApplicationWindowTest : public OpenApplication {};
/// The mouse as the window system reports it.
class ApplicationMouseTest : public OpenApplication {};
/// Gamepads, through SDL's virtual one.
class ApplicationPadTest : public OpenApplication {};

TEST_F(ApplicationWindowTest, TheWindowedSizeIsKeptThroughFullscreenAndAfterClosing) {
    app().resizeWindow(800, 600);
    settle();
    EXPECT_EQ("800x600", windowedSize());
    EXPECT_FALSE(app().fullscreen());

    app().setFullscreen(true);
    settle();
    EXPECT_TRUE(app().fullscreen());
    // The window itself now reports the screen's size.
    EXPECT_EQ("800x600", windowedSize()) << "the window reports " << reportedSize();

    // A size given while fullscreen waits for the window to leave fullscreen.
    app().resizeWindow(700, 500);
    settle();
    EXPECT_TRUE(app().fullscreen());
    EXPECT_EQ("700x500", windowedSize());
    app().setFullscreen(false);
    settle();
    EXPECT_FALSE(app().fullscreen());
    EXPECT_EQ("700x500", windowedSize());
    EXPECT_EQ("700x500", reportedSize());

    // The picture keeps the back buffer's size at every window size.
    EXPECT_EQ(s_Width, app().device()->backBufferWidth());
    EXPECT_EQ(s_Height, app().device()->backBufferHeight());

    app().setFullscreen(true);
    settle();
    app().shutdown();
    EXPECT_TRUE(app().fullscreen());
    EXPECT_EQ("700x500", windowedSize());
}

TEST_F(ApplicationMouseTest, TheWheelReportsNotchesAsTheHandTurnedThem) {
    struct Case {
        int x, y;
        Uint32 direction;
        const char* expected;
    };
    // A flipped wheel ("natural scrolling") reports the other way round; sideways turns and
    // nothing at all are not the wheel's business.
    const Case cases[] = {
        {0, 1, SDL_MOUSEWHEEL_NORMAL, "wheel 1;"},   {0, -3, SDL_MOUSEWHEEL_NORMAL, "wheel -3;"},
        {0, 2, SDL_MOUSEWHEEL_FLIPPED, "wheel -2;"}, {0, -1, SDL_MOUSEWHEEL_FLIPPED, "wheel 1;"},
        {2, 0, SDL_MOUSEWHEEL_NORMAL, ""},           {0, 0, SDL_MOUSEWHEEL_NORMAL, ""},
    };
    turn();
    for (const Case& c : cases) {
        SDL_Event wheel;
        SDL_zero(wheel);
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.x = c.x;
        wheel.wheel.y = c.y;
        wheel.wheel.direction = c.direction;
        SDL_PushEvent(&wheel);
        EXPECT_EQ(c.expected, turn()) << c.x << " " << c.y << " direction " << c.direction;
    }
}

TEST_F(ApplicationWindowTest, AWindowSizeBelowOnePointIsRefused) {
    const int sizes[][2] = {{0, 600}, {800, 0}, {-1, -1}};
    for (const auto& size : sizes) {
        std::string text;
        try {
            app().resizeWindow(size[0], size[1]);
        } catch (const Quarn::Errors::Fatal& e) {
            text = e.message();
        }
        EXPECT_EQ(0u, text.find("Application::resizeWindow - ")) << size[0] << "x" << size[1];
    }
    EXPECT_EQ(std::to_string(s_Width) + "x" + std::to_string(s_Height), windowedSize());
}

TEST_F(ApplicationPadTest, TheStickMovesTheCursorOncePerTurnOnlyWhilePushed) {
    QuarnTest::TestClock clock;
    VirtualGamepad pad;
    EXPECT_EQ("", turn()); // plugged in
    pad.setLeftStick(5000, -4000);
    for (int i = 0; i < 5; ++i) {
        clock.advance(16);
        EXPECT_EQ("", turn()) << "a resting stick moved the cursor";
    }
    // From the picture's centre (319.5, 239.5) at a picture width (640 pixels) per second.
    pad.setLeftStick(32767, 0);
    clock.advance(100);
    EXPECT_EQ("mouse 000 at 384 240;", turn());
    clock.advance(50);
    EXPECT_EQ("mouse 000 at 416 240;", turn());
    pad.setLeftStick(0, 32767);
    clock.advance(25);
    EXPECT_EQ("mouse 000 at 416 256;", turn());
    pad.setLeftStick(0, 0);
    clock.advance(16);
    EXPECT_EQ("", turn());
    // A longer dead zone turns the same push into rest.
    app().setPadDeadZone(25000);
    pad.setLeftStick(-20000, 0);
    clock.advance(16);
    EXPECT_EQ("", turn());
    pad.setLeftStick(-32767, 0);
    clock.advance(100);
    EXPECT_EQ("mouse 000 at 352 256;", turn());
}

TEST_F(ApplicationPadTest, TheMouseTakesTheCursorBackByMoving) {
    QuarnTest::TestClock clock;
    VirtualGamepad pad;
    turn();
    pad.setLeftStick(32767, 0);
    clock.advance(100);
    EXPECT_EQ("mouse 000 at 384 240;", turn());
    pad.setLeftStick(0, 0);
    clock.advance(16);
    turn();
    SDL_Event motion;
    SDL_zero(motion);
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 100;
    motion.motion.y = 50;
    SDL_PushEvent(&motion);
    EXPECT_EQ("mouse 000 at 100 50;", turn());
    pad.setLeftStick(0, -32767);
    clock.advance(50);
    EXPECT_EQ("mouse 000 at 100 18;", turn());
}

TEST_F(ApplicationPadTest, PadButtonsPlayAsTheLeftButtonSpaceAndC) {
    struct Case {
        Button button;
        bool down;
        const char* expected;
    };
    // Space has scan code 44 and character 32, c 6 and 99; the south button acts at the cursor.
    const Case cases[] = {
        {Button::South, true, "mouse 100 at 320 240;"},
        {Button::South, false, "mouse 000 at 320 240;"},
        {Button::Start, true, "scan down 44;key down 32;"},
        {Button::Start, false, "scan up 44;key up 32;"},
        {Button::West, true, "scan down 6;key down 99;"},
        {Button::West, false, "scan up 6;key up 99;"},
        {Button::Back, true, ""},
        {Button::Back, false, ""},
    };
    VirtualGamepad pad;
    turn();
    for (const Case& c : cases) {
        pad.setButton(c.button, c.down);
        EXPECT_EQ(c.expected, turn()) << static_cast<int>(c.button) << (c.down ? " down" : " up");
    }
}

int s_Frames = 0;
VirtualGamepad* s_Pad = nullptr;
QuarnTest::TestClock* s_Clock = nullptr;

TEST_F(ApplicationPadTest, BackTwiceWithinTwoSecondsEndsTheLoop) {
    QuarnTest::TestClock clock;
    VirtualGamepad pad;
    s_Frames = 0;
    s_Pad = &pad;
    s_Clock = &clock;
    // Each frame sets the pad for the next turn's events: Back at 0 s, 2.1 s and 4.0 s. Only
    // the last comes within two seconds of the one before.
    app().setFrameRenderCallback([](Device&) {
        ++s_Frames;
        const bool press = s_Frames % 2 == 1;
        s_Pad->setButton(Button::Back, press);
        if (s_Frames == 2)
            s_Clock->advance(2100);
        if (s_Frames == 4)
            s_Clock->advance(1900);
        if (s_Frames == 20) {
            s_Log += "still running;";
            app().quit();
        }
    });
    app().mainLoop();
    EXPECT_EQ(5, s_Frames);
    EXPECT_EQ(std::string::npos, s_Log.find("still running"));
}

TEST_F(ApplicationPadTest, PadsComeAndGoWhileTheLoopRuns) {
    QuarnTest::TestClock clock;
    EXPECT_EQ("", turn());
    auto pad = std::make_unique<VirtualGamepad>();
    turn();
    pad->setLeftStick(32767, 0);
    clock.advance(100);
    EXPECT_EQ("mouse 000 at 384 240;", turn());
    pad->setButton(Button::South, true);
    clock.advance(16);
    EXPECT_EQ("mouse 100 at 384 240;mouse 100 at 394 240;", turn());
    // Pulled out with the button held and the stick pushed: SDL lets both go first.
    pad.reset();
    clock.advance(16);
    EXPECT_EQ("mouse 000 at 394 240;", turn());
    clock.advance(16);
    EXPECT_EQ("", turn());
    pad = std::make_unique<VirtualGamepad>();
    turn();
    pad->setButton(Button::Start, true);
    EXPECT_EQ("scan down 44;key down 32;", turn());
}

TEST_F(ApplicationPadTest, SDLsMappingsTakeThoseTheEnvironmentAdds) {
    // SDL reads the variable when its pad system starts; the framework must leave it to.
    app().shutdown();
    const char* mapping = "030000005e040000ffff000001000000,Pad named in the environment,a:b1,b:b0,x:b3,y:b2,"
                          "back:b6,start:b7,leftx:a0,lefty:a1";
    setenv("SDL_GAMECONTROLLERCONFIG", mapping, 1);
    SetUp();
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    bool found = false;
    for (int i = 0; i < SDL_GameControllerNumMappings(); ++i) {
        char* known = SDL_GameControllerMappingForIndex(i);
        found =
            found || std::string(known).find("Pad named in the environment,a:b1,b:b0,") != std::string::npos;
        SDL_free(known);
    }
    EXPECT_TRUE(found);
}

} // namespace
