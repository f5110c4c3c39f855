/*
 * Tests MouseButtons, which turns each new left/right/middle state into a button code and flags,
 * and Trackball's two camera modes. In orbiting mode the camera turns about m_Center; in walking
 * mode, held keys set m_Forward and m_Strafe and walk() moves m_Translation along the view. The
 * cases check that switching modes keeps the view matrix, that walk() does nothing outside walking
 * mode and that a locked camera ignores drags.
 */
#include "UIHelpers/Trackball.h"
#include "UIHelpers/MouseButtons.h"

#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

using Quarn::Math::Matrix4x4;
using Quarn::Math::Quaternion;
using Quarn::Math::Vector3f;
using Quarn::UIHelpers::MouseButtons;
using Quarn::UIHelpers::Trackball;

namespace {

TEST(MouseButtonsTest, SequencesGiveTheShellsCodesAndFlags) {
    struct Step {
        bool left, right, middle;
        int code, flags;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Flags 1 mark a press, 2 a release and 3 both in one event; code 1 is left, 2 middle and 4
    // right, with left and right together reported as middle. Code 0 with flags 0 means nothing
    // changed. When a release and a press share an event, the code names the released button.
    const Case cases[] = {
        {"left click", {{true, false, false, 1, 1}, {false, false, false, 1, 2}}},
        {"right then left held together is the middle button",
         {{true, false, false, 1, 1},
          {true, true, false, 2, 1},
          {true, false, false, 4, 2},
          {false, false, false, 1, 2}}},
        {"both pressed at once", {{true, true, false, 2, 1}}},
        {"middle button", {{false, false, true, 2, 1}, {false, false, false, 2, 2}}},
        {"motion without a change", {{false, true, false, 4, 1}, {false, true, false, 0, 0}}},
        {"release and press in one event", {{true, false, false, 1, 1}, {false, true, false, 1, 3}}},
        {"two releases: the last in the order left, middle, right",
         {{false, true, true, 2, 1}, {false, false, false, 4, 2}}},
    };
    for (const Case& c : cases) {
        MouseButtons buttons;
        // A fresh MouseButtons for each case, since every code depends on the state the previous
        // step left.
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            MouseButtons::Event e = buttons.update(s.left, s.right, s.middle);
            EXPECT_EQ(s.code, e.code) << c.what << ", step " << i;
            EXPECT_EQ(s.flags, e.flags) << c.what << ", step " << i;
        }
    }
}

TEST(TrackballTest, WalkKeysKeepTheLastPressedAndStopOnEitherRelease) {
    Trackball t;
    t.keyPressed('w');
    t.keyPressed('s');
    // 's' pressed after 'w' wins with -1; releasing either key of that axis then stops it, even
    // the one no longer in effect, and 'x' is no walk key.
    EXPECT_EQ(-1.0f, t.m_Forward);
    t.keyUnpressed('w');
    EXPECT_EQ(0.0f, t.m_Forward);
    t.keyPressed('d');
    t.keyPressed('a');
    EXPECT_EQ(-1.0f, t.m_Strafe);
    t.keyUnpressed('d');
    EXPECT_EQ(0.0f, t.m_Strafe);
    t.keyPressed('x');
    EXPECT_EQ(0.0f, t.m_Forward);
}

TEST(TrackballTest, WalkStepMovesAlongTheViewInWorldCoordinates) {
    struct Case {
        Quaternion orientation;
        float forward, strafe;
        Vector3f expected; // after 100 ms at speed 20 (0.002 units per ms)
    };
    const float quarter = 1.5707963f;
    // Speed 20 gives 0.002 units per ms, so 100 ms moves 0.2; forward is camera -z and strafe
    // camera +x, turned into world axes by the orientation.
    const Case cases[] = {
        {Quaternion(), 1, 0, {0, 0, -0.2f}},
        {Quaternion(), 0, 1, {0.2f, 0, 0}},
        // The view rotates world +x onto camera -z (a quarter about +y): forward is world +x.
        {Quaternion::fromAxisAngle(Vector3f(0, 1, 0), quarter), 1, 0, {0.2f, 0, 0}},
    };
    for (const Case& c : cases) {
        Trackball t;
        t.m_WalkSpeed = 20.0f;
        t.m_Orientation = c.orientation;
        t.m_Forward = c.forward;
        t.m_Strafe = c.strafe;
        // The first walk, outside walking mode, must leave the translation at zero, so the second
        // result comes from exactly one 100 ms step.
        t.walk(100.0f);
        EXPECT_APPROX(Vector3f(0, 0, 0), t.m_Translation, 1e-6f) << "outside walk mode nothing moves";
        t.m_WalkMode = true;
        t.walk(100.0f);
        EXPECT_APPROX(c.expected, t.m_Translation, 1e-5f);
    }
}

TEST(TrackballTest, SwitchingModesKeepsTheView) {
    struct Case {
        Quaternion orientation;
        Vector3f translation, center;
    };
    const Case cases[] = {
        {Quaternion(-0.607f, 0.000021463f, 0.001039f, 0.794582f).normalized(),
         {-0.0316178f, -5.22923f, 4.04332f},
         {0.5f, 0.5f, 0.5f}},
        {Quaternion::fromAxisAngle(Vector3f(1, 2, 3), 0.7f), {1, -2, 3}, {0, 0, 0}},
        {Quaternion(), {0.5f, 0, -1}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        Trackball t;
        t.m_Orientation = c.orientation;
        t.m_Translation = c.translation;
        t.m_Center = c.center;
        Matrix4x4 orbit = t.viewMatrix();
        // Entering walking mode must recompute the translation so the view matrix stays the same
        // within 1e-4; leaving it must restore the orbit translation.
        t.setWalkMode(true);
        EXPECT_TRUE(t.m_WalkMode);
        EXPECT_APPROX(orbit, t.viewMatrix(), 1e-4f);
        Vector3f eye = t.m_Translation;
        t.setWalkMode(true); // already walking: nothing changes
        EXPECT_APPROX(eye, t.m_Translation, 0.0f);
        t.setWalkMode(false);
        EXPECT_APPROX(orbit, t.viewMatrix(), 1e-4f);
        EXPECT_APPROX(c.translation, t.m_Translation, 1e-4f);
    }
}

TEST(TrackballTest, WalkViewPutsTheEyeAtTheTranslation) {
    Trackball t;
    t.m_WalkMode = true;
    t.m_Orientation = Quaternion::fromAxisAngle(Vector3f(0, 0, 1), 0.4f);
    t.m_Translation = Vector3f(3, -2, 1);
    // In walking mode the view maps the eye point, m_Translation, to the origin, whatever the
    // orientation.
    EXPECT_APPROX(Vector3f(0, 0, 0), t.viewMatrix().transformPoint(t.m_Translation), 1e-5f);
}

TEST(TrackballTest, LockedCameraIgnoresDrags) {
    // The same drag with and without the lock: only the free run may change the orientation, and
    // both runs must end with no drag button held.
    for (bool locked : {true, false}) {
        Trackball t;
        t.reshape(100, 100);
        t.m_Locked = locked;
        t.buttonPressed(10, 10, 1);
        t.motion(60, 30);
        t.buttonReleased(1);
        t.motion(90, 90);
        EXPECT_EQ(locked, t.m_Orientation == Quaternion()) << (locked ? "locked" : "free");
        EXPECT_EQ(0u, t.m_DragButtons);
    }
}

} // namespace
