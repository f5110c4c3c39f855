/*
 * For each figure, a generated test biped and a baked character that is skipped when its file is
 * absent, these tests throw one of two figures limp at a crate tower. The world is stepped through
 * PhysicsLoop on a test clock, 2 ms per iteration, as the physics thread does it. The first test
 * checks that body states stay finite, that peak speed stays under an energy bound, and that the
 * ragdoll is asleep within 10 s and stays so. It also checks that the tower was hit. The second
 * lets the ragdoll settle, drops a pillar on its pelvis and expects every body to wake.
 */
#include "BipedFixture.h"
#include "Mesh/RagdollController.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "ScratchDir.h"
#include "game/Character.h"
#include "game/Figures.h"
#include "game/GameCore.h"
#include "game/GameState.h"
#include "game/PhysicsLoop.h"
#include "game/Scene.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using Quarn::Pointer;
using Quarn::Math::Vector2f;
using Quarn::Math::Vector3f;
using Quarn::Mesh::AnimatedMesh;
using Quarn::Mesh::RagdollController;

namespace {

/// A figure to throw: its mesh and the path of its animation descriptions.
struct Figure {
    const char* name;
    // Builds a fresh mesh on each call, one for each Character.
    std::function<Pointer<AnimatedMesh>()> mesh;
    // Returns the path the descriptions are read from, writing the file into the scratch directory
    // first if needed.
    std::function<std::string(const QuarnTest::ScratchDir&)> descriptions;
};

void PrintTo(const Figure& f, std::ostream* os) {
    *os << f.name;
}

std::vector<Figure> figureCases() {
    return {
        {"TestBiped", QuarnTest::makeBiped,
         [](const QuarnTest::ScratchDir& dir) {
             const std::string path = dir.file("animations.txt");
             std::ofstream(path) << QuarnTest::bipedDescriptions();
             return path;
         }},
        {"BakedCharacter",
         [] {
             Pointer<AnimatedMesh> mesh(new AnimatedMesh);
             mesh->load(QuarnTest::s_BakedCharacter);
             return mesh;
         },
         [](const QuarnTest::ScratchDir&) { return std::string(QuarnTest::s_BakedDescriptions); }},
    };
}

struct Motion {
    float linear = 0;  ///< fastest body speed
    float angular = 0; ///< fastest body spin
    int enabled = 0;   ///< bodies the world still simulates
    bool finite = true;
};

void add(dBodyID b, Motion& m) {
    const dReal* v = dBodyGetLinearVel(b);
    const dReal* w = dBodyGetAngularVel(b);
    const dReal* p = dBodyGetPosition(b);
    for (int i = 0; i < 3; ++i)
        m.finite = m.finite && std::isfinite(v[i]) && std::isfinite(w[i]) && std::isfinite(p[i]);
    m.linear = std::max(m.linear, static_cast<float>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])));
    m.angular = std::max(m.angular, static_cast<float>(std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2])));
    m.enabled += dBodyIsEnabled(b) ? 1 : 0;
}

// Connector bodies are included, so counts and speeds cover every body the ragdoll put into the
// world.
Motion motionOf(const RagdollController& r) {
    Motion m;
    for (dBodyID b : r.bodies())
        add(b, m);
    for (dBodyID b : r.connectorBodies())
        add(b, m);
    return m;
}

double massOf(const RagdollController& r) {
    double total = 0;
    // Sums the mass over both body lists, for the same set of bodies that motionOf covers.
    for (const std::vector<dBodyID>* bodies : {&r.bodies(), &r.connectorBodies()})
        for (dBodyID b : *bodies) {
            dMass m;
            dBodyGetMass(b, &m);
            total += m.mass;
        }
    return total;
}

class RagdollStability : public ::testing::TestWithParam<Figure> {
protected:
    void SetUp() override {
        // Skipping before physicsInit means TearDown must not clear the scene or terminate
        // physics.
        if (std::string(GetParam().name) == "BakedCharacter" &&
            !std::filesystem::exists(QuarnTest::s_BakedCharacter))
            GTEST_SKIP() << QuarnTest::s_BakedCharacter << " has not been baked";
        Quarn::ODEHelpers::physicsInit(worldGravity);
        dCreatePlane(Quarn::ODEHelpers::physicsSpace(), 0, 0, 1, 0);
        // Seeding makes each run draw the same numbers, so results repeat.
        dRandSetSeed(7); // the quick-step solver and the crate turns use it
        crateCount = 0;
        figures.clear();
    }
    void TearDown() override {
        // SetUp skipped before physicsInit, so there is nothing to tear down.
        if (IsSkipped())
            return;
        clearScene();
        Quarn::ODEHelpers::physicsTerminate();
    }

    /// Throws the older of two figures from x = 0 towards the tower as hard as a throw can
    /// push: the longest throw vector (0.007) up and forward at the grip point.
    const RagdollController& throwFigure(QuarnTest::TestClock& clock) {
        const std::string descriptions = GetParam().descriptions(m_Dir);
        for (int i = 0; i < 2; ++i)
            figures.push_back(Pointer<Character>(new Character(descriptions.c_str(), GetParam().mesh())));
        // figures[0] is thrown and the second Character stays in figures untouched.
        Character& thrown = *figures[0];
        thrown.yaw = 1.5707964f;
        // update(0) brings the world matrix and bones up to date, so the grip point is computed
        // from the current pose before goLimp.
        thrown.update(0);
        throwOrigin = (thrown.worldMatrix() * thrown.controller->bones()[13])
                          .transformPoint(Vector3f(0.15f, 1.79f, -0.069f));
        thrown.goLimp();
        // (0, 0.8, 0.6) has length 1, so the throw vector has length 0.007.
        throwVector = Vector3f(0, 0.8f, 0.6f) * 0.007f;
        // throwTime is taken from the test clock so the push counts from this moment.
        throwTime = static_cast<std::int64_t>(clock.now());
        return ragdollOf(thrown);
    }

    QuarnTest::ScratchDir m_Dir;
};

TEST_P(RagdollStability, ThrownFigureStaysFiniteLandsAndComesToRest) {
    QuarnTest::TestClock clock;
    addTower(6, Vector2f(0, 2.5f), 1);
    std::vector<Vector3f> crateStarts;
    for (int i = 0; i < crateCount; ++i)
        crateStarts.emplace_back(dBodyGetPosition(crateBodies[i])[0], dBodyGetPosition(crateBodies[i])[1],
                                 dBodyGetPosition(crateBodies[i])[2]);
    const RagdollController& ragdoll = throwFigure(clock);

    // The push adds (sin over 200 ms of game time) x 0.007 to every body but the first: over the
    // 0.9 world time units of the push, 0.007 x 0.9 x 2/pi each. Spread over the whole figure that
    // is its mean speed gain; a body ten times faster than that after a fall of a few units has
    // gained energy from nowhere.
    const double pushed = static_cast<double>(ragdoll.bodies().size() - 1) * 0.007 * 0.9 * 2 / M_PI;
    // The bound is ten times the mean push gain per unit of mass plus sqrt(2 × 0.5 × 5) ≈ 2.24.
    const float bound = static_cast<float>(10 * (pushed / massOf(ragdoll) + std::sqrt(2 * 0.5 * 5)));

    // Stepped exactly as the physics thread steps: an iteration every 2 ms of real time.
    PhysicsLoop loop(static_cast<std::int64_t>(clock.now()), &Quarn::ODEHelpers::physicsStep);
    Motion peak;
    float restAt = -1;
    float fastestAfterLanding = 0;
    // 40 windows of 250 iterations at 2 ms each make 20 s of clock time.
    const int windows = 40; // 0.5 s each
    for (int w = 1; w <= windows; ++w) {
        Motion window;
        for (int i = 0; i < 250; ++i) {
            clock.advance(2);
            loop.iterate(static_cast<std::int64_t>(clock.now()));
            const Motion now = motionOf(ragdoll);
            window.linear = std::max(window.linear, now.linear);
            window.angular = std::max(window.angular, now.angular);
            window.finite = window.finite && now.finite;
            // enabled comes from the window's last iteration, so a window counts as at rest only
            // if it ends with every body asleep.
            window.enabled = now.enabled;
        }
        ASSERT_TRUE(window.finite) << "non-finite body state by " << 0.5 * w << " s";
        peak.linear = std::max(peak.linear, window.linear);
        // From window 9 on, after 4 s, the speed is kept for the failure message about not
        // settling.
        if (w > 8)
            fastestAfterLanding = std::max(fastestAfterLanding, window.linear);
        if (window.enabled == 0 && restAt < 0)
            restAt = 0.5f * static_cast<float>(w);
        // Once at rest, every later window must also end with no body enabled.
        if (restAt >= 0) {
            EXPECT_EQ(0, window.enabled) << "woke again at " << 0.5 * w << " s";
        }
    }
    std::printf("[ %s ] mass %.4f, peak body speed %.2f (bound %.1f), at rest after %.1f s\n",
                GetParam().name, massOf(ragdoll), peak.linear, bound, restAt);
    EXPECT_LT(peak.linear, bound);
    EXPECT_GT(restAt, 0) << "still moving after " << 0.5 * windows << " s (fastest body "
                         << fastestAfterLanding << " after landing)";
    // 10 s is the end of window 20.
    EXPECT_LE(restAt, 10.0f);

    float knocked = 0;
    for (int i = 0; i < crateCount; ++i) {
        const dReal* p = dBodyGetPosition(crateBodies[i]);
        knocked = std::max(knocked, (Vector3f(p[0], p[1], p[2]) - crateStarts[i]).length());
    }
    // Some crate has to have moved more than 0.5 from where the tower put it.
    EXPECT_GT(knocked, 0.5f) << "the throw never reached the tower";
}

TEST_P(RagdollStability, ARestingRagdollWakesWhenHit) {
    QuarnTest::TestClock clock;
    const RagdollController& ragdoll = throwFigure(clock);
    PhysicsLoop loop(static_cast<std::int64_t>(clock.now()), &Quarn::ODEHelpers::physicsStep);
    // Settling gets at most 10000 iterations, which is 20 s.
    for (int i = 0; i < 10000 && motionOf(ragdoll).enabled > 0; ++i) {
        clock.advance(2);
        loop.iterate(static_cast<std::int64_t>(clock.now()));
    }
    ASSERT_EQ(0, motionOf(ragdoll).enabled) << "never came to rest";

    // Drop a pillar onto the pelvis.
    const dReal* pelvis = dBodyGetPosition(ragdoll.bodyByName().at("Bip01_Pelvis"));
    const Vector3f target(pelvis[0], pelvis[1], pelvis[2]);
    addPillar(Vector2f(target.x(), target.y()), 0.5f);
    // The pillar is the last crate added. Its centre is raised 0.6 above the pelvis, so it falls
    // onto it.
    dBodySetPosition(crateBodies[crateCount - 1], target.x(), target.y(), target.z() + 0.6f);
    int woke = 0;
    // Stops at the first iteration that finds any ragdoll body enabled, after at most 2 s.
    for (int i = 0; i < 1000 && woke == 0; ++i) {
        clock.advance(2);
        loop.iterate(static_cast<std::int64_t>(clock.now()));
        woke = motionOf(ragdoll).enabled;
    }
    // The count at that first iteration has to include every body, so waking spreads to the whole
    // ragdoll at once.
    EXPECT_EQ(static_cast<int>(ragdoll.bodies().size() + ragdoll.connectorBodies().size()), woke)
        << "the whole ragdoll wakes when hit";
}

INSTANTIATE_TEST_SUITE_P(Figures, RagdollStability, ::testing::ValuesIn(figureCases()),
                         [](const ::testing::TestParamInfo<Figure>& info) {
                             // Names each instance after its figure, for example
                             // RagdollStability/…/BakedCharacter.
                             return std::string(info.param.name);
                         });

} // namespace
