#include "Platform/window/VirtualGamepad.h"
#include "UIHelpers/SimpleUI.h"

#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using Quarn::Platform::VirtualGamepad;
using Quarn::UIHelpers::SimpleUI;
using Quarn::UIHelpers::UserCallbacks;
using Button = Quarn::Platform::Gamepads::Button;

namespace {

/// What the application's callbacks saw, in order.
std::string s_Log;

/// The shell opened as the game opens it, on SDL's off-screen driver.
class SimpleUIWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // SDL passes no pad input on while none of its windows has the keyboard focus, and an
        // off-screen window never gets it.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        s_Log.clear();
        SimpleUI::resetTiming();
        UserCallbacks& c = SimpleUI::callbacks();
        c = UserCallbacks();
        c.onKeyPressed = [](unsigned char k) { s_Log += std::string("down ") + static_cast<char>(k) + ";"; };
        c.onKeyUnpressed = [](unsigned char k) { s_Log += std::string("up ") + static_cast<char>(k) + ";"; };
        c.onMouseButtonPressed = [](int x, int y, int code, int flags) {
            s_Log += "button " + std::to_string(code) + " " + std::to_string(flags) + " at " +
                     std::to_string(x) + "," + std::to_string(y) + ";";
        };
        c.onMouseMotion = [](int x, int y) {
            s_Log += "motion " + std::to_string(x) + "," + std::to_string(y) + ";";
        };
        SimpleUI::init(640, 480);
    }
    void TearDown() override {
        SimpleUI::shutdown();
        SimpleUI::callbacks() = UserCallbacks();
    }
};

TEST_F(SimpleUIWindowTest, TheWindowedSizeOutlastsFullscreen) {
    SimpleUI::resizeWindow(800, 600);
    SimpleUI::setFullscreen(true);
    int w = 0, h = 0;
    SimpleUI::windowedSize(w, h);
    EXPECT_EQ(800, w);
    EXPECT_EQ(600, h);
    EXPECT_TRUE(SimpleUI::isFullscreen());
    EXPECT_EQ(640u, SimpleUI::backBufferWidth());
    EXPECT_EQ(480u, SimpleUI::backBufferHeight());
    // Read back as the game does before it closes the window, and after.
    SimpleUI::shutdown();
    SimpleUI::windowedSize(w, h);
    EXPECT_EQ(800, w);
    EXPECT_EQ(600, h);
    EXPECT_TRUE(SimpleUI::isFullscreen());
}

/// One frame's change to the pad (and the clock), made for the next turn of the loop.
struct Step {
    std::function<void(VirtualGamepad&, QuarnTest::TestClock&)> change;
};
std::vector<Step> s_Steps;
int s_Frames = 0;
VirtualGamepad* s_Pad = nullptr;
QuarnTest::TestClock* s_Clock = nullptr;

TEST_F(SimpleUIWindowTest, APadPlaysThroughTheGamesCallbacks) {
    QuarnTest::TestClock clock;
    VirtualGamepad pad;
    s_Pad = &pad;
    s_Clock = &clock;
    s_Frames = 0;
    auto press = [](Button b, bool down) {
        return Step{[b, down](VirtualGamepad& p, QuarnTest::TestClock&) { p.setButton(b, down); }};
    };
    s_Steps = {
        {[](VirtualGamepad& p, QuarnTest::TestClock& c) {
            p.setLeftStick(32767, 0);
            c.advance(100);
        }},
        {[](VirtualGamepad& p, QuarnTest::TestClock&) { p.setLeftStick(0, 0); }},
        press(Button::South, true),
        press(Button::South, false),
        press(Button::Start, true),
        press(Button::Start, false),
        press(Button::West, true),
        press(Button::West, false),
        press(Button::Back, true),
        {[](VirtualGamepad& p, QuarnTest::TestClock& c) {
            p.setButton(Button::Back, false);
            c.advance(1900);
        }},
        press(Button::Back, true),
    };
    SimpleUI::callbacks().onRender = [] {
        if (s_Frames < static_cast<int>(s_Steps.size()))
            s_Steps[s_Frames].change(*s_Pad, *s_Clock);
        else if (s_Frames == 30)
            SimpleUI::quit();
        ++s_Frames;
    };
    SimpleUI::mainLoop();
    // The loop ends at the turn after the second Back, before another frame.
    EXPECT_EQ(static_cast<int>(s_Steps.size()), s_Frames);
    // A picture width (640 pixels) a second for 0.1 s from the centre, (319.5, 239.5).
    EXPECT_EQ("motion 384,240;"
              "button 1 1 at 384,240;motion 384,240;button 1 2 at 384,240;motion 384,240;"
              "down  ;up  ;down c;up c;",
              s_Log);
}

} // namespace
