/*
 * Unit tests for the animated mesh controllers, run against a test clock and the fixture skeleton.
 * KeyframeController stepping is checked from a table: each row advances the clock, then expects
 * the current key, next key, blend and end state. Other tests cover SimpleKeyframeController,
 * slerp, TransitionController and CombineController. The composite controllers are built on
 * FixedController leaves, whose shared log shows the order and arguments of child updates. Bad
 * data must raise Fatal with a known message fragment, and misuse must stop through death tests
 * that match the printed assertion.
 */
#include "ControllerFixtures.h"
#include "Mesh/CombineController.h"
#include "Mesh/KeyframeController.h"
#include "Mesh/SimpleKeyframeController.h"
#include "Mesh/Slerp.h"
#include "Mesh/TransitionController.h"
#include "System/Fatal.h"
#include "support/ApproxEqual.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using Quarn::Pointer;
using Quarn::Errors::Fatal;
using Quarn::Math::Matrix4x4;
using Quarn::Math::Quaternion;
using Quarn::Math::Tuple3f;
using Quarn::Math::Vector3f;
using Quarn::Mesh::AnimatedMesh;
using Quarn::Mesh::AnimatedMeshController;
using Quarn::Mesh::AnimationEndCallback;
using Quarn::Mesh::CombineController;
using Quarn::Mesh::KeyframeController;
using Quarn::Mesh::SimpleKeyframeController;
using Quarn::Mesh::slerp;
using Quarn::Mesh::TransitionController;
using QuarnTest::findFrame;
using QuarnTest::FixedController;
using QuarnTest::makeControllerMesh;

namespace {

// (0, 0, s_Half, s_Half) is a quarter turn about Z with w last, as the comment inside the first
// test reads it.
const float s_Half = std::sqrt(0.5f);

Quaternion aboutZ(float angle) {
    return Quaternion::fromAxisAngle(Vector3f(0, 0, 1), angle);
}

// Counts onEnd calls, so a test can check that the callback fires once for each time the end is
// reached.
class CountingEnd : public AnimationEndCallback {
public:
    void onEnd() override { ++calls; }
    int calls = 0;
};

// Builds a KeyframeController with a fixed velocity of (0, 0, 1). It returns the base pointer type
// that the Transition and Combine constructors take.
Pointer<AnimatedMeshController> keyframes(const Pointer<AnimatedMesh>& mesh, float speed, std::uint32_t first,
                                          std::uint32_t last, bool loop,
                                          const Pointer<AnimationEndCallback>& onEnd = nullptr) {
    return Pointer<AnimatedMeshController>(
        new KeyframeController(mesh, speed, Tuple3f(0, 0, 1), first, last, loop, onEnd));
}

// Each test gets its own clock and a fresh default mesh (2 tracks, 6 keys), so edits to the mesh
// in one test never reach another. The keyframe controllers move only when this clock is advanced.
class Controllers : public ::testing::Test {
protected:
    QuarnTest::TestClock m_Clock;
    Pointer<AnimatedMesh> m_Mesh = makeControllerMesh();
};

TEST_F(Controllers, PoseComposesParentTimesLocalTimesOffsetWithScaleOnTheDiagonalOnly) {
    findFrame(*m_Mesh, "Arm")->data().offsetMatrix = Matrix4x4::translation(Vector3f(0, -5, 0));
    FixedController c(m_Mesh, "fixed");
    c.poses["Hip"] = {Quaternion(0, 0, s_Half, s_Half), Tuple3f(1, 2, 3), Tuple3f(2, 2, 2)};
    c.transform() = Matrix4x4::translation(Vector3f(10, 20, 30));
    c.computeSkeleton(0);

    // The conjugate of 90 degrees about Z, its diagonal (only) scaled by 2, translated.
    const float hip[16] = {0, 1, 0, 1, -1, 0, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1};
    // Read row by row, hip maps the point (1, 0, 0) to (0 + 1, -1 + 2, 0 + 3) = (1, 1, 3). The
    // controller transform then adds (10, 20, 30), which gives the (11, 21, 33) checked below.
    Matrix4x4 hipLocal(hip);
    EXPECT_APPROX(c.transform() * hipLocal, c.bones()[0], 1e-6f);
    EXPECT_APPROX(Vector3f(11, 21, 33), c.bones()[0].transformPoint(Vector3f(1, 0, 0)), 1e-5f);
    // Arm: identity local transform under the hip, then its offset.
    EXPECT_APPROX(c.transform() * hipLocal * Matrix4x4::translation(Vector3f(0, -5, 0)), c.bones()[1], 1e-6f);
    // Loose hangs below the non-bone root, which passes the transform through unchanged.
    EXPECT_APPROX(c.transform(), c.bones()[2], 0.0f);
}

TEST_F(Controllers, NewControllersHoldIdentityBonesSizedToTheMesh) {
    FixedController c(m_Mesh, "fixed");
    // There is one bone matrix per mesh bone, and each one exists before any update or
    // computeSkeleton call.
    ASSERT_EQ(3, c.bones().size());
    for (int i = 0; i < 3; ++i)
        EXPECT_APPROX(Matrix4x4::identity(), c.bones()[i], 0.0f);
    EXPECT_APPROX(Matrix4x4::identity(), c.transform(), 0.0f);
    EXPECT_APPROX(Vector3f(0, 0, 0), c.velocity(), 0.0f);
}

// Loose has bone index 2 but no track in the name map. Both keyframe controller kinds must
// overwrite the 7s with the identity rotation, zero translation and unit scale.
TEST_F(Controllers, BoneWithoutTrackGetsIdentityZeroAndUnitScale) {
    SimpleKeyframeController simple(m_Mesh);
    KeyframeController keyed(m_Mesh, 1.0f, Tuple3f(), 0, 5, true, nullptr);
    const AnimatedMeshController* controllers[] = {&simple, &keyed};
    for (const AnimatedMeshController* c : controllers) {
        Quaternion rotation;
        Tuple3f translation(7, 7, 7), scale(7, 7, 7);
        // The same call goes through both controllers via the base class pointer.
        c->boneTransform(0, findFrame(*m_Mesh, "Loose"), rotation, translation, scale);
        EXPECT_APPROX(Quaternion(0, 0, 0, 1), rotation, 0.0f);
        EXPECT_APPROX(Vector3f(0, 0, 0), translation, 0.0f);
        EXPECT_APPROX(Vector3f(1, 1, 1), scale, 0.0f);
    }
}

// One row of a stepping case: advance the clock by advanceMs, update once, then expect these keys,
// this blend and this end flag.
struct Step {
    std::uint64_t advanceMs;
    std::uint32_t current, next;
    float blend;
    bool ended;
};

// Worked example for the first case: at speed 2 the segments 2-3, 3-4 and 4-5 last 50, 75 and 25
// ms. After 51 ms the controller is 1 ms into 3-4, so blend is 1/75. After 99 ms more it is 100 ms
// past key 3: 75 ms finish 3-4, and 25 of 25 ms are spent in 4-5, so blend is 1.0.
struct SteppingCase {
    const char* name;
    float speed;
    std::uint32_t first, last;
    bool loop;
    std::vector<Step> steps;
};

// Keys 0..5 are stored at 0, 100, 200, 300, 450, 500; speed 2 halves every segment.
const SteppingCase s_SteppingCases[] = {
    {"forward, stopping, speed 2",
     2.0f,
     2,
     5,
     false,
     {{0, 2, 3, 0.0f, false},
      {25, 2, 3, 0.5f, false},
      {25, 2, 3, 1.0f, false}, // exactly at the segment end: still this segment
      {1, 3, 4, 1.0f / 75.0f, false},
      {99, 4, 5, 1.0f, false}, // two keys in one update
      {1, 5, 5, 0.0f, true},
      {1000, 5, 5, 0.0f, true}}},
    {"forward, looping: the wrap segment lasts as long as the first, time past it is dropped",
     1.0f,
     2,
     5,
     true,
     {{350, 5, 2, 0.5f, false},
      {50, 5, 2, 1.0f, false},
      {10, 2, 3, 0.0f, false},
      {150, 3, 4, 1.0f / 3.0f, false}}},
    {"reverse 5 to 2, stopping",
     1.0f,
     5,
     2,
     false,
     {{0, 5, 4, 0.0f, false},
      {150, 4, 3, 2.0f / 3.0f, false},
      {150, 3, 2, 1.0f, false},
      {1, 2, 2, 0.0f, true}}},
    {"reverse 5 to 2, looping back to 5: the wrap segment lasts as long as the last",
     1.0f,
     5,
     2,
     true,
     {{325, 2, 5, 0.5f, false}, {35, 5, 4, 0.0f, false}, {150, 4, 3, 2.0f / 3.0f, false}}},
    {"reverse from 3 down to key 0, looping to the last key",
     1.0f,
     3,
     0,
     true,
     {{350, 0, 3, 0.5f, false}, {51, 3, 2, 0.0f, false}}},
    {"reverse from 3 down to key 0, holding key 0",
     1.0f,
     3,
     0,
     false,
     {{350, 0, 0, 0.0f, true}, {500, 0, 0, 0.0f, true}}},
};

// Looping forward over keys 2 to 5, the three segments take 300 ms, and the wrap back to key 2
// lasts 100 ms. 350 ms is therefore halfway through the wrap. At 410 ms the wrap is passed, and
// the 10 ms left over are dropped, so blend is 0 on 2-3. Another 150 ms runs through 2-3 and 50 ms
// into the 150 ms segment 3-4, so blend is 1/3.
TEST_F(Controllers, KeyframeStepsThroughItsRangeByTheClock) {
    for (const SteppingCase& test : s_SteppingCases) {
        SCOPED_TRACE(test.name);
        KeyframeController c(m_Mesh, test.speed, Tuple3f(), test.first, test.last, test.loop, nullptr);
        // Direction comes only from the order of first and last, and the controller starts on
        // first.
        EXPECT_EQ(test.first > test.last, c.reverse());
        EXPECT_EQ(test.first, c.currentKey());
        for (const Step& step : test.steps) {
            m_Clock.advance(step.advanceMs);
            // The time argument stays at 0 throughout, so only the clock advance moves the keys.
            c.update(0, true);
            SCOPED_TRACE("after " + std::to_string(step.advanceMs) + " ms more");
            EXPECT_EQ(step.current, c.currentKey());
            EXPECT_EQ(step.next, c.nextKey());
            EXPECT_NEAR(step.blend, c.blend(), 1e-5f);
            EXPECT_EQ(step.ended, c.ended());
        }
    }
}

// A single 100 s advance carries the controller past key 5 in one update. It stops on 5 with blend
// 0 and calls the callback once. Further updates, whether or not the clock moves, do not call it
// again.
TEST_F(Controllers, EndCallbackRunsOnceWhenTheEndIsPassedInOneUpdateAndAgainAfterRestart) {
    Pointer<CountingEnd> end(new CountingEnd);
    KeyframeController c(m_Mesh, 1.0f, Tuple3f(), 2, 5, false, end);
    m_Clock.advance(100000);
    c.update(0, true);
    EXPECT_EQ(5u, c.currentKey());
    EXPECT_EQ(0.0f, c.blend());
    EXPECT_EQ(1, end->calls);
    c.update(0, true);
    m_Clock.advance(100);
    c.update(0, true);
    EXPECT_EQ(1, end->calls);

    // restart clears the end state and returns to the first key. The callback fires again only on
    // the next arrival at the end.
    c.restart();
    EXPECT_FALSE(c.ended());
    EXPECT_EQ(2u, c.currentKey());
    // From key 2, 150 ms spends 100 ms on 2-3 and 50 ms of the 150 ms segment 3-4, giving blend
    // 1/3.
    m_Clock.advance(150);
    c.update(0, true);
    EXPECT_EQ(3u, c.currentKey());
    EXPECT_NEAR(1.0f / 3.0f, c.blend(), 1e-6f);
    EXPECT_EQ(1, end->calls);
    m_Clock.advance(1000);
    c.update(0, true);
    EXPECT_EQ(2, end->calls);
}

// At 150 ms the controller sits halfway from key 1 (100 ms) to key 2 (200 ms). On the Arm track (t
// = 1) that blends rotation 0.1 and 0.2 to 0.15, translation x 1 and 2 to 1.5 with y = 10, and
// scale x 2 and 3 to 2.5.
TEST_F(Controllers, KeyframeBlendsTheTrackBetweenTheSegmentKeys) {
    KeyframeController c(m_Mesh, 1.0f, Tuple3f(0, 0, 1.5f), 0, 5, true, nullptr);
    // The velocity is the constructor argument, and it is reported before any update.
    EXPECT_APPROX(Vector3f(0, 0, 1.5f), c.velocity(), 0.0f);
    m_Clock.advance(150);
    c.update(0, true);
    ASSERT_EQ(1u, c.currentKey());

    Quaternion rotation;
    Tuple3f translation, scale;
    c.boneTransform(0, findFrame(*m_Mesh, "Arm"), rotation, translation, scale);
    EXPECT_APPROX(aboutZ(0.15f), rotation, 1e-5f);
    EXPECT_APPROX(Vector3f(1.5f, 10, 0), translation, 1e-5f);
    EXPECT_APPROX(Vector3f(2.5f, 1, 1), scale, 1e-5f);
    // The hip bone's matrix carries the blended translation in its last column.
    EXPECT_APPROX(Vector3f(1.5f, 0, 0), c.bones()[0].getTranslation(), 1e-5f);
}

// setKey starts a segment from the key in the controller's direction and restarts its timing from
// that moment. The 75 ms the forward controller sees (50 + 25) are half of its 150 ms segment 3-4.
TEST_F(Controllers, SetKeyJumpsAsIfTheClockHadJustReachedTheKey) {
    KeyframeController forward(m_Mesh, 1.0f, Tuple3f(), 2, 5, false, nullptr);
    KeyframeController backward(m_Mesh, 1.0f, Tuple3f(), 5, 2, false, nullptr);
    forward.setKey(3);
    backward.setKey(3);
    EXPECT_EQ(4u, forward.nextKey());
    EXPECT_EQ(2u, backward.nextKey());
    m_Clock.advance(50); // key 3 to key 2 takes 100 ms
    backward.update(0, false);
    EXPECT_EQ(3u, backward.currentKey());
    EXPECT_NEAR(0.5f, backward.blend(), 1e-6f);
    m_Clock.advance(25); // key 3 to key 4 takes 150 ms
    forward.update(0, false);
    EXPECT_EQ(3u, forward.currentKey());
    EXPECT_NEAR(0.5f, forward.blend(), 1e-6f);
}

// Each update moves exactly one key and wraps after the last of the 6 keys. Key 1 gives the hip a
// translation of (1, 0, 0), a rotation of 0.1 and a scale of (2, 1, 1).
TEST_F(Controllers, SimpleKeyframeStepsOneKeyPerUpdateAndWraps) {
    SimpleKeyframeController c(m_Mesh);
    EXPECT_EQ(0u, c.key());
    c.update(0, true);
    EXPECT_EQ(1u, c.key());
    EXPECT_APPROX(Vector3f(1, 0, 0), c.bones()[0].getTranslation(), 1e-6f);
    Quaternion rotation;
    Tuple3f translation, scale;
    // The pose comes from the current key: boneTransform is passed time 0 and still returns key 1.
    c.boneTransform(0, findFrame(*m_Mesh, "Hip"), rotation, translation, scale);
    EXPECT_APPROX(aboutZ(0.1f), rotation, 0.0f);
    EXPECT_APPROX(Vector3f(2, 1, 1), scale, 0.0f);
    m_Clock.advance(100000); // the clock plays no part
    // Five more steps from key 1 go 2, 3, 4, 5 and then wrap to 0, even though the clock has
    // jumped 100 s.
    for (int i = 0; i < 5; ++i)
        c.update(0, false);
    EXPECT_EQ(0u, c.key());
}

TEST(Slerp, InterpolatesTheFourComponentsAsGiven) {
    struct Case {
        const char* name;
        float t;
        Quaternion p, q, expected;
    };
    const Quaternion quarterZ = aboutZ(1.5707964f);
    // The first case's second operand differs only by 1e-4 in w, and the result must still be the
    // first operand, unnormalised. Halfway between the identity and a 1.5708 rad turn is a 0.7854
    // rad turn. The last case checks that slerp takes q as given, without negating it to take the
    // short path.
    const Case cases[] = {
        {"identical operands give the first, even unnormalised", 0.3f, Quaternion(1, 2, 3, 4),
         Quaternion(1, 2, 3, 4.0001f), Quaternion(1, 2, 3, 4)},
        {"t = 0", 0.0f, Quaternion(), quarterZ, Quaternion()},
        {"t = 1", 1.0f, Quaternion(), quarterZ, quarterZ},
        {"halfway to a quarter turn is an eighth turn", 0.5f, Quaternion(), quarterZ, aboutZ(0.78539819f)},
        {"no sign flip: towards -q the long way round", 0.5f, Quaternion(),
         Quaternion(0, 0, -s_Half, -s_Half), Quaternion(0, 0, -0.9238795f, 0.3826834f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_APPROX(c.expected, slerp(c.t, c.p, c.q), 1e-5f);
    }
    Quaternion p(0.1f, 0.2f, 0.3f, 0.9f);
    // Exact equality: slerp of an operand with itself must return that operand bit for bit.
    EXPECT_TRUE(slerp(0.7f, p, p) == p);
}

// Raw pointers let a test set poses and velocities after ownership passes to the Pointers. Both
// leaves write into the one log. The source pose is identity with zero translation; the target is
// a quarter turn, translation (10, 0, 0) and scale (3, 1, 1).
class Transition : public Controllers {
protected:
    void SetUp() override {
        from = new FixedController(m_Mesh, "from", &log);
        to = new FixedController(m_Mesh, "to", &log);
        fromPointer = Pointer<AnimatedMeshController>(from);
        toPointer = Pointer<AnimatedMeshController>(to);
        from->poses["Hip"] = {Quaternion(), Tuple3f(0, 0, 0), Tuple3f(1, 1, 1)};
        to->poses["Hip"] = {aboutZ(1.5707964f), Tuple3f(10, 0, 0), Tuple3f(3, 1, 1)};
        from->m_Velocity = Tuple3f(1, 0, 0);
        to->m_Velocity = Tuple3f(0, 2, 0);
    }
    // Returns only the hip translation from the controller's pose at time 0.
    Tuple3f hipTranslation(const AnimatedMeshController& c) {
        Quaternion rotation;
        Tuple3f translation, scale;
        c.boneTransform(0, findFrame(*m_Mesh, "Hip"), rotation, translation, scale);
        return translation;
    }

    std::vector<FixedController::UpdateCall> log;
    FixedController* from = nullptr;
    FixedController* to = nullptr;
    Pointer<AnimatedMeshController> fromPointer, toPointer;
};

// 50 of 100 ms gives progress 0.5. The target is updated before the source, both get the caller's
// time with recompute false, and the velocities blend (1, 0, 0) and (0, 2, 0) to (0.5, 1, 0).
// Rotation comes out as an eighth turn, translation x as 5, and scale x as (1 + 3) / 2 = 2.
TEST_F(Transition, BlendsFromSourceToTargetOverItsDuration) {
    TransitionController t(m_Mesh, fromPointer, toPointer, 100.0f);
    EXPECT_EQ(0.0f, t.progress());
    // No update has run yet, so the hip bone matrix is still identity.
    EXPECT_APPROX(Vector3f(0, 0, 0), t.bones()[0].getTranslation(), 0.0f);

    m_Clock.advance(50);
    t.update(2.5f, true);
    EXPECT_FLOAT_EQ(0.5f, t.progress());
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("to", log[0].controller);
    EXPECT_EQ("from", log[1].controller);
    EXPECT_EQ(2.5f, log[1].time);
    EXPECT_FALSE(log[0].recompute || log[1].recompute);
    EXPECT_APPROX(Vector3f(0.5f, 1, 0), t.velocity(), 1e-6f);
    Quaternion rotation;
    Tuple3f translation, scale;
    t.boneTransform(0, findFrame(*m_Mesh, "Hip"), rotation, translation, scale);
    EXPECT_APPROX(aboutZ(0.78539819f), rotation, 1e-5f);
    EXPECT_APPROX(Vector3f(5, 0, 0), translation, 1e-6f);
    EXPECT_APPROX(Vector3f(2, 1, 1), scale, 1e-6f);
    EXPECT_APPROX(Vector3f(5, 0, 0), t.bones()[0].getTranslation(), 1e-6f);
}

// At exactly 100 ms progress is 1, and both updates still reach both leaves, which makes 4 log
// entries. One more millisecond pushes progress past 1. That update still holds the source but
// outputs the target alone. The following update releases the source, leaving fromPointer as its
// only owner.
TEST_F(Transition, SettlesOnTheTargetAndLetsTheSourceGoOneUpdateLater) {
    TransitionController t(m_Mesh, fromPointer, toPointer, 100.0f);
    t.transform() = Matrix4x4::translation(Vector3f(0, 0, 7));
    // Progress exactly 1 is still blending: the source stays and keeps being updated.
    m_Clock.advance(100);
    t.update(0, true);
    t.update(0, true);
    EXPECT_EQ(1.0f, t.progress());
    EXPECT_FALSE(t.from().isNull());
    EXPECT_EQ(4u, log.size());

    m_Clock.advance(1);
    t.update(0, true);
    EXPECT_GT(t.progress(), 1.0f); // not clamped
    EXPECT_FALSE(t.from().isNull());
    EXPECT_APPROX(Vector3f(0, 2, 0), t.velocity(), 0.0f);
    EXPECT_APPROX(Vector3f(10, 0, 0), hipTranslation(t), 0.0f);

    log.clear();
    t.update(0, true);
    EXPECT_TRUE(t.from().isNull());
    EXPECT_EQ(1, fromPointer.useCount());
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("to", log[0].controller);
    EXPECT_APPROX(Vector3f(0, 2, 0), t.velocity(), 0.0f);
    // Its own transform still applies above the target's pose.
    EXPECT_APPROX(Vector3f(10, 0, 7), t.bones()[0].getTranslation(), 0.0f);
}

// Twelve 10 ms steps reach 120 ms. Progress is 1 at 100 ms, passes 1 at 110 ms, and the update at
// 120 ms drops the source.
TEST_F(Transition, TransitionOfKeyframesReportsTheTargetVelocityOnceSettled) {
    Pointer<AnimatedMeshController> rest(
        new KeyframeController(m_Mesh, 2.0f, Tuple3f(0, 0, 0), 0, 5, true, nullptr));
    Pointer<AnimatedMeshController> run(
        new KeyframeController(m_Mesh, 0.7f, Tuple3f(0, 0, 3), 1, 4, true, nullptr));
    TransitionController t(m_Mesh, rest, run, 100.0f);
    for (int frame = 0; frame < 12; ++frame) {
        m_Clock.advance(10);
        t.update(10, true);
    }
    EXPECT_TRUE(t.from().isNull());
    EXPECT_APPROX(run->velocity(), t.velocity(), 0.0f);
}

// The two quarter turns compose to (0.5, -0.5, 0.5, 0.5). Translations add: 1 + 10, 2 + 20, 3 +
// 30. Scales multiply: 2 * 0.5, 3 * 2, 4 * 0.25 = (1, 6, 1). Velocities add to (1, 1, 0).
TEST_F(Controllers, CombineComposesRotationsAddsTranslationsMultipliesScales) {
    std::vector<FixedController::UpdateCall> log;
    FixedController* first = new FixedController(m_Mesh, "first", &log);
    FixedController* second = new FixedController(m_Mesh, "second", &log);
    Pointer<AnimatedMeshController> a(first), b(second);
    first->poses["Hip"] = {Quaternion(s_Half, 0, 0, s_Half), Tuple3f(1, 2, 3), Tuple3f(2, 3, 4)};
    second->poses["Hip"] = {Quaternion(0, 0, s_Half, s_Half), Tuple3f(10, 20, 30), Tuple3f(0.5f, 2, 0.25f)};
    first->m_Velocity = Tuple3f(1, 0, 0);
    second->m_Velocity = Tuple3f(0, 1, 0);
    CombineController c(m_Mesh, a, b);

    Quaternion rotation;
    Tuple3f translation, scale;
    c.boneTransform(0, findFrame(*m_Mesh, "Hip"), rotation, translation, scale);
    EXPECT_APPROX(Quaternion(0.5f, -0.5f, 0.5f, 0.5f), rotation, 1e-6f);
    EXPECT_APPROX(Vector3f(11, 22, 33), translation, 0.0f);
    EXPECT_APPROX(Vector3f(1, 6, 1), scale, 0.0f);
    EXPECT_APPROX(Vector3f(1, 1, 0), c.velocity(), 0.0f);
    // The bone matrix already holds the combined pose before any update.
    EXPECT_APPROX(Vector3f(11, 22, 33), c.bones()[0].getTranslation(), 0.0f);

    // Children are updated in constructor order, and recompute false is passed down to them.
    c.update(4, true);
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("first", log[0].controller);
    EXPECT_EQ("second", log[1].controller);
    EXPECT_FALSE(log[0].recompute || log[1].recompute);
}

// Each case must throw Fatal whose message contains its fragment. A case that returns normally is
// recorded as a failure. noKeys still holds 6 keys per track, but numKeys says 0. In backwards,
// track 0's rotation times run 0, -100, …, -500, so no segment has a positive length. In the
// out-of-range case, a 0 to 9 range over 6 keys reaches past the arrays within 2000 ms.
TEST_F(Controllers, BadDataAndMisuseThrowFatalInsteadOfCrashingOrSpinning) {
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* fragment;
    };
    Pointer<AnimatedMesh> noKeys = makeControllerMesh(2, 6);
    noKeys->keyframes().numKeys = 0;
    Pointer<AnimatedMesh> backwards = makeControllerMesh(2, 6);
    for (int k = 0; k < 6; ++k)
        backwards->keyframes().bonekeys[0].rotations[k].time = -100.0f * static_cast<float>(k);
    const Case cases[] = {
        {"null mesh", [] { SimpleKeyframeController c{Pointer<AnimatedMesh>()}; }, "Invalid pointer !"},
        {"null mesh under a transition",
         [&] {
             TransitionController t(Pointer<AnimatedMesh>(), keyframes(m_Mesh, 1, 0, 5, true),
                                    keyframes(m_Mesh, 1, 0, 5, true), 1);
         },
         "Invalid pointer !"},
        {"range beyond the keys of the mesh",
         [&] {
             KeyframeController c(m_Mesh, 1.0f, Tuple3f(), 0, 9, false, nullptr);
             m_Clock.advance(2000);
             c.update(0, true);
         },
         "Memory::Array - access out of bounds"},
        {"stepping through a mesh without keys",
         [&] {
             SimpleKeyframeController c(noKeys);
             c.update(0, true);
         },
         "has no keys"},
        {"looping with speed 0",
         [&] {
             KeyframeController c(m_Mesh, 0.0f, Tuple3f(), 0, 5, true, nullptr);
             m_Clock.advance(10);
             c.update(0, true);
         },
         "never advance"},
        {"looping over key times that run backwards",
         [&] {
             KeyframeController c(backwards, 1.0f, Tuple3f(), 0, 5, true, nullptr);
             m_Clock.advance(10);
             c.update(0, true);
         },
         "never advance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const Fatal& e) {
            EXPECT_NE(std::string::npos, std::string(e.message()).find(c.fragment)) << e.message();
        }
    }
}

// Puts a backslash before each regex metacharacter, so that the condition matches literally. For
// example, "lastkey-firstkey+1 > 1" becomes "lastkey-firstkey\+1 > 1".
std::string escapeRegex(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (std::string("\\^$.|?*+()[]{}").find(ch) != std::string::npos)
            out += '\\';
        out += ch;
    }
    return out;
}

using ControllersDeathTest = Controllers;

// Each case must exit with code 255 after printing the failed condition, the source file and the
// line. The cases are: a range of one key (3 to 3), a mesh with one track, setKey(6) outside the
// range 2 to 5, and a null child for Transition and for Combine.
TEST_F(ControllersDeathTest, MisuseStopsWithTheDocumentedAssertion) {
    struct Case {
        const char* condition;
        std::function<void()> run;
    };
    Pointer<AnimatedMesh> oneTrack = makeControllerMesh(1, 6);
    const Case cases[] = {
        {"lastkey-firstkey+1 > 1", [&] { keyframes(m_Mesh, 1, 3, 3, true); }},
        {"m_AnimatedMesh->keyframes().bonekeys.size() > 1", [&] { keyframes(oneTrack, 1, 0, 5, true); }},
        {"k >= m_FirstKey && k <= m_LastKey",
         [&] { KeyframeController(m_Mesh, 1, Tuple3f(), 2, 5, true, nullptr).setKey(6); }},
        {"!a.isNull() && !b.isNull()",
         [&] { TransitionController(m_Mesh, keyframes(m_Mesh, 1, 0, 5, true), nullptr, 100); }},
        {"!a.isNull() && !b.isNull()",
         [&] { CombineController(m_Mesh, nullptr, keyframes(m_Mesh, 1, 0, 5, true)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(255),
                    "\\*\\*ASSERT FAILED\\*\\* " + escapeRegex(c.condition) +
                        ", file .*Controller\\.cpp, line [0-9]+\n");
    }
}

} // namespace
