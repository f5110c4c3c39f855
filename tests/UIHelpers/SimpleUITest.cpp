/*
 * Tests SimpleUI's frame loop and input routing on the GL device from GLFixture. Each callback
 * appends to s_Log, so the order of calls can be compared as one string. SetUp resets the shell's
 * timing, trackball and callbacks so no test sees another's state. Time comes from a TestClock,
 * which makes animate's time and elapsed values exact.
 */
#include "UIHelpers/SimpleUI.h"
#include "D3DHelpers/D3DException.h"
#include "Platform/gpu/GLFixture.h"

#include "support/TestClock.h"

#include <string>

using namespace Quarn::Platform;
using Quarn::UIHelpers::SimpleUI;
using Quarn::UIHelpers::UserCallbacks;
using QuarnTest::GLFixture;

namespace {

/// What the callbacks saw, in order.
std::string s_Log;

class SimpleUITest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        s_Log.clear();
        // Without this, a test's first frame could be timed from the previous test's last frame.
        SimpleUI::resetTiming();
        SimpleUI::trackball() = Quarn::UIHelpers::Trackball();
        UserCallbacks& c = SimpleUI::callbacks();
        c = UserCallbacks();
        c.onRender = [] { s_Log += "render;"; };
        // Both values are cast to whole numbers for the log, so 5016.0 and 16.0 appear as "5016
        // 16".
        c.onAnimate = [](double time, float elapsed) {
            s_Log += "animate " + std::to_string(static_cast<long long>(time)) + " " +
                     std::to_string(static_cast<int>(elapsed)) + ";";
        };
        c.onKeyPressed = [](unsigned char k) { s_Log += std::string("down ") + static_cast<char>(k) + ";"; };
        c.onKeyUnpressed = [](unsigned char k) { s_Log += std::string("up ") + static_cast<char>(k) + ";"; };
        c.onMouseButtonPressed = [](int x, int y, int code, int flags) {
            s_Log += "button " + std::to_string(code) + " " + std::to_string(flags) + ";";
        };
        c.onMouseMotion = [](int x, int y) {
            s_Log += "motion " + std::to_string(x) + "," + std::to_string(y) + ";";
        };
        c.onScanCodePressed = [](unsigned char code) { s_Log += "scan " + std::to_string(code) + ";"; };
        c.onMouseWheel = [](int steps) { s_Log += "wheel " + std::to_string(steps) + ";"; };
    }
    void TearDown() override {
        SimpleUI::callbacks() = UserCallbacks();
        GLFixture::TearDown();
    }
};

TEST_F(SimpleUITest, FirstFrameOnlyRendersLaterFramesAnimateFirst) {
    QuarnTest::TestClock clock(5000);
    SimpleUI::frame();
    clock.advance(16);
    SimpleUI::frame();
    SimpleUI::frame(); // no time passed: no animation
    // The first frame only renders. The second, at 5016 ms, animates with 16 ms elapsed and then
    // renders. The third sees no time pass and only renders.
    EXPECT_EQ("render;animate 5016 16;render;render;", s_Log);
}

TEST_F(SimpleUITest, HeldWalkKeyMovesTheCameraEachFrame) {
    QuarnTest::TestClock clock(0);
    SimpleUI::trackball().m_WalkSpeed = 20.0f;
    SimpleUI::setWalkMode(true);
    SimpleUI::frame();
    SimpleUI::keyboard('w', true);
    clock.advance(50);
    SimpleUI::frame();
    // Speed 20 is 0.002 units per ms, so 50 ms with w held moves 0.1 toward -z; after the release,
    // the next 50 ms add nothing.
    EXPECT_NEAR(-0.1f, SimpleUI::trackball().m_Translation.z(), 1e-6f);
    SimpleUI::keyboard('w', false);
    clock.advance(50);
    SimpleUI::frame();
    EXPECT_NEAR(-0.1f, SimpleUI::trackball().m_Translation.z(), 1e-6f);
    // Only the start of the log is checked: the key press is logged before the frame that animates
    // with it, and the release before the third frame's animation.
    EXPECT_EQ(0u, s_Log.find("render;down w;animate 50 50;render;up w;"));
}

TEST_F(SimpleUITest, SceneFailuresNameTheDeviceCall) {
    QuarnTest::TestClock clock;
    struct Case {
        bool beginFirst;
        const char* call;
    };
    // A scene already begun makes the shell's BeginScene fail; ending it inside onRender
    // makes the shell's EndScene fail.
    const Case cases[] = {{true, "QUARN_DIRECT3D_DEVICE->BeginScene()"},
                          {false, "QUARN_DIRECT3D_DEVICE->EndScene()"}};
    for (const Case& c : cases) {
        if (c.beginFirst)
            ASSERT_EQ(D3D_OK, device().BeginScene());
        else
            SimpleUI::callbacks().onRender = [] { QUARN_DIRECT3D_DEVICE->EndScene(); };
        std::string text;
        try {
            SimpleUI::frame();
        } catch (const Quarn::D3DHelpers::D3DException& e) {
            text = e.message();
        }
        // The message must begin with "Error <call> (line " and name SimpleUI.cpp, so the failure
        // is reported where the shell made the call.
        EXPECT_EQ(0u, text.find(std::string("Error ") + c.call + " (line ")) << text;
        EXPECT_NE(std::string::npos, text.find("SimpleUI.cpp)")) << text;
        // Ends the scene begun above so that the next case and later tests start with none open.
        if (c.beginFirst)
            device().EndScene();
    }
}

TEST_F(SimpleUITest, EventsReachTheApplicationAfterTheShell) {
    // Left down gives code 1, flags 1 and then the motion; adding right gives code 2, flags 1; the
    // third call changes no button, so only motion is logged.
    SimpleUI::mouse(true, false, false, 10, 20);
    SimpleUI::mouse(true, true, false, 11, 21);
    SimpleUI::mouse(true, true, false, 12, 22);
    SimpleUI::keyboard(' ', true);
    SimpleUI::rawKey(true, 57);
    SimpleUI::keyboard('d', true);
    SimpleUI::wheel(-2);
    // 'd' reaches the trackball, setting strafe to 1, and still reaches onKeyPressed; raw key 57
    // and wheel -2 pass through unchanged.
    EXPECT_EQ(1.0f, SimpleUI::trackball().m_Strafe);
    EXPECT_EQ("button 1 1;motion 10,20;button 2 1;motion 11,21;motion 12,22;down  ;scan 57;down d;wheel -2;",
              s_Log);
}

} // namespace
