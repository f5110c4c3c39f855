/*
 * Tests scene building on a fresh physics world with a ground plane. The builders addTower,
 * addGate and addPillar append boxes to shared tables: crateKinds, crateBodies, crateGeoms and
 * crateCount. buildLevel picks a layout from levelCounter and moves the counter on, and clearScene
 * removes every box and figure. SetUp resets the counters and the figure list the builders and
 * clearScene use; TearDown clears the scene and then ends the physics. The helpers read each box's
 * size, centre, density, marker and turn back from the physics objects, so the checks are against
 * what the world holds.
 */
#include "game/Scene.h"
#include "game/GameCore.h"

#include "BipedFixture.h"
#include "ODEHelpers/BoxBody.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "ScratchDir.h"
#include "System/Fatal.h"
#include "game/Character.h"
#include "game/GameState.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace Quarn::ODEHelpers;
using Quarn::Math::Vector2f;
using Quarn::Math::Vector3f;

namespace {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        physicsInit(worldGravity);
        dCreatePlane(physicsSpace(), 0, 0, 1, 0);
        crateCount = 0;
        levelCounter = 0;
        figures.clear();
    }
    void TearDown() override {
        clearScene();
        physicsTerminate();
    }

    static Vector3f size(int i) { return Quarn::ODEHelpers::boxSides(crateGeoms[i]); }
    static Vector3f centre(int i) {
        const dReal* p = dBodyGetPosition(crateBodies[i]);
        return Vector3f(p[0], p[1], p[2]);
    }
    // Mass over volume; for example, a 0.3 by 0.3 by 1.5 support expected at density 2 must weigh
    // 0.27.
    static float density(int i) {
        dMass m;
        dBodyGetMass(crateBodies[i], &m);
        Vector3f s = size(i);
        return static_cast<float>(m.mass) / (s.x() * s.y() * s.z());
    }
    // The body's user data taken as an integer; the cases expect 1 on supports and 0 on crates and
    // pillars.
    static std::intptr_t marker(int i) {
        return reinterpret_cast<std::intptr_t>(dBodyGetData(crateBodies[i]));
    }
    /// Angle of box i about +Z; the rotation must be about +Z only.
    static float yaw(int i) {
        const Quarn::Math::Matrix4x4 pose = Quarn::ODEHelpers::poseMatrix(crateGeoms[i]);
        // pose(2,2) near 1 means the box's z axis still points up, so the atan2 of the first
        // column is its whole turn, in the range -pi to pi.
        EXPECT_NEAR(1.0f, pose(2, 2), 1e-6f) << "box " << i << " is tilted";
        return std::atan2(pose(1, 0), pose(0, 0));
    }
    // Fixed steps of 0.0225 s, so 4000 steps simulate 90 s.
    static void settle(int steps) {
        for (int s = 0; s < steps; ++s)
            physicsStep(0.0225f);
    }
};

struct ExpectedBox {
    int kind;
    Vector3f size;
    Vector3f centre;
    float density;
    std::intptr_t marker;
    // When true, the builder gives the box a random turn about z and its angle isn't checked, only
    // that it isn't tilted.
    bool randomTurn;
};

struct BuilderCase {
    const char* name;
    std::function<void()> build;
    std::vector<ExpectedBox> boxes;
};

// Crates are placed above their resting place and fall onto it: in TowerOfTwo the post's top is at
// 1, yet the first 0.5 crate starts at 1.6, and the next is 0.5 above that.
std::vector<BuilderCase> builderCases() {
    return {
        {"TowerWithoutCrates",
         [] { addTower(0, Vector2f(1, 2), 1.5f); },
         {{0, {0.3f, 0.3f, 1.5f}, {1, 2, 0.75f}, 2, 1, false}}},
        {"TowerOfTwo",
         [] { addTower(2, Vector2f(-1, 3), 1); },
         {{0, {0.3f, 0.3f, 1}, {-1, 3, 0.5f}, 2, 1, false},
          {1, {0.5f, 0.5f, 0.5f}, {-1, 3, 1.6f}, 0.02f, 0, true},
          {1, {0.5f, 0.5f, 0.5f}, {-1, 3, 2.1f}, 0.02f, 0, true}}},
        {"Gate",
         [] { addGate(Vector2f(-3, 2), 6, 3); },
         {{0, {0.3f, 0.3f, 3}, {-3, 2, 1.5f}, 2, 1, false},
          {0, {0.3f, 0.3f, 3}, {3, 2, 1.5f}, 2, 1, false},
          {3, {6, 0.2f, 0.2f}, {0, 2, 3.25f}, 0.02f, 0, false}}},
        {"Pillar",
         [] { addPillar(Vector2f(0, 2), 7); },
         {{2, {0.5f, 0.5f, 7}, {0, 2, 3.5f}, 0.08f, 0, true}}},
    };
}

// Lets gtest print a case by its name rather than its bytes.
void PrintTo(const BuilderCase& c, std::ostream* os) {
    *os << c.name;
}

class BuilderTest : public SceneTest, public ::testing::WithParamInterface<BuilderCase> {};

TEST_P(BuilderTest, AddsItsBoxesInOrder) {
    GetParam().build();
    const std::vector<ExpectedBox>& boxes = GetParam().boxes;
    // ASSERT, not EXPECT, so the loop can't index past the expected boxes.
    ASSERT_EQ(static_cast<int>(boxes.size()), crateCount);
    for (int i = 0; i < crateCount; ++i) {
        SCOPED_TRACE("box " + std::to_string(i));
        const ExpectedBox& e = boxes[i];
        EXPECT_EQ(e.kind, crateKinds[i]);
        // Each geom must be bound to its own body and sit in the world's space, or it would
        // neither move nor collide.
        EXPECT_EQ(crateBodies[i], dGeomGetBody(crateGeoms[i]));
        EXPECT_EQ(reinterpret_cast<dGeomID>(physicsSpace()),
                  reinterpret_cast<dGeomID>(dGeomGetSpace(crateGeoms[i])));
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(e.size[c], size(i)[c], 1e-5);
            EXPECT_NEAR(e.centre[c], centre(i)[c], 1e-5);
        }
        EXPECT_NEAR(e.density, density(i), 1e-5);
        EXPECT_EQ(e.marker, marker(i));
        const float a = yaw(i);
        // Random turns are still checked for tilt inside yaw().
        if (!e.randomTurn) {
            EXPECT_NEAR(0, a, 1e-6);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builders, BuilderTest, ::testing::ValuesIn(builderCases()),
                         [](const ::testing::TestParamInfo<BuilderCase>& info) {
                             return std::string(info.param.name);
                         });

// Six crates on a post of height 1: a resting 0.5 crate's centre is 1 + 0.25 = 1.25. The lowest
// must sit there, none may sink below it or drift 0.1 off the post's axis, and every body, post
// included, must have been disabled by the physics as at rest.
TEST_F(SceneTest, UndisturbedCratesSettleOnTheirPost) {
    addTower(6, Vector2f(0, 0), 1);
    settle(4000);
    float lowest = 1e9f;
    // Starts at 1 to skip the post at index 0.
    for (int i = 1; i < crateCount; ++i) {
        Vector3f c = centre(i);
        lowest = std::min(lowest, c.z());
        EXPECT_GE(c.z(), 1.25f - 0.005f) << "crate " << i;
        EXPECT_LT(std::hypot(c.x(), c.y()), 0.1f) << "crate " << i << " slid off the stack";
    }
    EXPECT_NEAR(1.25f, lowest, 0.005f);
    for (int i = 0; i < crateCount; ++i)
        EXPECT_FALSE(dBodyIsEnabled(crateBodies[i])) << "box " << i << " should have come to rest";
}

TEST_F(SceneTest, TwoBuildsOfALayoutTurnCratesDifferently) {
    auto yaws = [] {
        std::vector<float> out;
        for (int i = 0; i < crateCount; ++i)
            out.push_back(yaw(i));
        return out;
    };
    // Layout 2 is six pillars, each with a random turn.
    levelCounter = 2; // pillars
    buildLevel();
    std::vector<float> first = yaws();
    clearScene();
    levelCounter = 2;
    buildLevel();
    std::vector<float> second = yaws();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_NE(first[i], second[i]) << "pillar " << i;
        // Also checks that the angle stays within atan2's range.
        EXPECT_GE(first[i], -3.1416f);
    }
}

struct LayoutCase {
    int layout;
    int shownAs;
    int boxes;
    Vector3f firstCentre;
    Vector3f lastCentre; // of a support or pillar, not of a randomly falling crate
    int lastIndex;
};

// Each buildLevel builds the layout levelCounter names and leaves the counter one on, which is the
// number shown: layout 10 is shown as 0. It also sets the state to playing and zeroes the thrown
// and broken counts, which the loop sets to other values first.
TEST_F(SceneTest, LevelsCycleThroughAllElevenLayouts) {
    // Box counts as laid out; layout 7 is the largest.
    const LayoutCase cases[] = {
        {0, 1, 42, {0, 3, 0.5f}, {2, 5, 0.5f}, 35},    {1, 2, 42, {-2, 3, 0.75f}, {2, 5, 0.75f}, 35},
        {2, 3, 6, {-2, 5, 3}, {2, 5, 3}, 5},           {3, 4, 42, {-2, 3, 0.5f}, {2, 5, 0.5f}, 35},
        {4, 5, 9, {-3, 2, 1.5f}, {0, 4, 3.25f}, 8},    {5, 6, 9, {-4, 6, 1.5f}, {4, 6, 1.5f}, 8},
        {6, 7, 28, {-1, 7, 0.5f}, {3, 5, 2.5f}, 27},   {7, 8, 43, {-4, 6, 0.5f}, {4, 6, 0.5f}, 40},
        {8, 9, 42, {-2, 3, 0.5f}, {2, 5, 1.5f}, 35},   {9, 10, 18, {-2, 3, 2}, {3, 5, 1.6f}, 15},
        {10, 0, 21, {-1, 2, 1}, {0, 4.5f, 2.25f}, 17},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.layout));
        // Checks that the previous build left the counter at this layout.
        ASSERT_EQ(c.layout, levelCounter);
        gameState = GameLevelComplete;
        guysThrown = 4;
        boneBreakers = 2;
        buildLevel();
        EXPECT_EQ(c.shownAs, levelCounter);
        EXPECT_EQ(c.boxes, crateCount);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(c.firstCentre[k], centre(0)[k], 1e-5);
            EXPECT_NEAR(c.lastCentre[k], centre(c.lastIndex)[k], 1e-5);
        }
        for (int i = 0; i < crateCount; ++i) {
            // Every box of every layout lies between y = 2 and y = 7.
            EXPECT_GE(centre(i).y(), 2.0f);
            EXPECT_LE(centre(i).y(), 7.0f);
        }
        EXPECT_EQ(GamePlaying, gameState);
        EXPECT_EQ(0, guysThrown);
        EXPECT_EQ(0, boneBreakers);
        clearScene();
    }
    // After layout 10 (shown as 0) the default layout comes again, shown as 1.
    buildLevel();
    EXPECT_EQ(1, levelCounter);
    EXPECT_EQ(42, crateCount);
}

TEST_F(SceneTest, FullTablesStopBuildersWithoutOverrunningThem) {
    // Single-box pillars fill all but two entries.
    while (crateCount < s_MaxCrates - 2)
        addPillar(Vector2f(0, 0), 1);
    // A gate needs three entries: refused whole, not written past the end.
    try {
        addGate(Vector2f(0, 2), 2, 2);
        FAIL() << "the gate must not fit";
    } catch (const Quarn::Errors::Fatal& e) {
        EXPECT_STREQ("Too many boxes in scene", e.message());
    }
    EXPECT_EQ(s_MaxCrates - 2, crateCount);

    // A tower adds what fits, then refuses the next box.
    try {
        // A tower of 4 is five entries, a post and four crates: the post and one crate fill the
        // table, then the next crate throws.
        addTower(4, Vector2f(0, 0), 1);
        FAIL() << "the tower must not fit";
    } catch (const Quarn::Errors::Fatal& e) {
        EXPECT_STREQ("Too many boxes in scene", e.message());
    }
    EXPECT_EQ(s_MaxCrates, crateCount);
    EXPECT_EQ(CrateCrate, crateKinds[s_MaxCrates - 1]);

    // A pillar at a full table is skipped without an error, but a gate still throws.
    addPillar(Vector2f(0, 0), 1); // silently skipped
    EXPECT_EQ(s_MaxCrates, crateCount);
    EXPECT_THROW(addGate(Vector2f(0, 2), 2, 2), Quarn::Errors::Fatal);
    EXPECT_EQ(s_MaxCrates, crateCount);
}

TEST_F(SceneTest, ClearSceneRemovesEveryBoxAndFigure) {
    // Counts the ground plane and anything else already in the space.
    const int before = dSpaceGetNumGeoms(physicsSpace());
    buildLevel();
    QuarnTest::ScratchDir dir;
    const std::string descriptions = dir.file("animations.txt");
    std::ofstream(descriptions) << QuarnTest::bipedDescriptions();
    for (int i = 0; i < 2; ++i)
        figures.push_back(
            Quarn::Memory::Pointer<Character>(new Character(descriptions.c_str(), QuarnTest::makeBiped())));
    // Going limp adds the ragdoll's geoms to the space, so the count must exceed the boxes alone.
    figures[0]->goLimp(); // a ragdoll in the world
    ASSERT_GT(dSpaceGetNumGeoms(physicsSpace()), before + crateCount);
    // An extra reference, so the use count shows whether the list released its own.
    Quarn::Memory::Pointer<Character> kept = figures.back();
    clearScene();
    EXPECT_EQ(0, crateCount);
    EXPECT_EQ(before, dSpaceGetNumGeoms(physicsSpace())) << "no box and no ragdoll left";
    EXPECT_TRUE(figures.empty());
    EXPECT_EQ(1, kept.useCount()) << "the list let go of its figures";
    // A step after clearing must still run with the emptied tables.
    physicsStep(0.0225f);
}

} // namespace
