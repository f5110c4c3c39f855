// Resting bodies skip the contact pass among themselves and with the static ground, which
// keeps a settled scene cheap to step; a moving body still collides with them and wakes them.

#include "ODEHelpers/BoxBody.h"
#include "ODEHelpers/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace Quarn::ODEHelpers;
using Quarn::Math::Vector3f;

namespace {

std::set<std::pair<dBodyID, dBodyID>> s_Pairs;

void recordPair(dBodyID b1, dBodyID b2, dContact*, int) {
    s_Pairs.insert(b1 < b2 ? std::make_pair(b1, b2) : std::make_pair(b2, b1));
}

bool touched(dBodyID a, dBodyID b) {
    return s_Pairs.count(a < b ? std::make_pair(a, b) : std::make_pair(b, a)) > 0;
}

struct Case {
    const char* name;
    bool lowerAwake;
    bool upperAwake;
    bool groundContact; ///< expected contact of the lower box with the ground
    bool boxContact;    ///< expected contact between the two boxes
};

class RestingContactsTest : public ::testing::Test {
protected:
    void SetUp() override {
        physicsInit(Quarn::Math::Tuple3f(0, 0, -0.5f));
        dCreatePlane(physicsSpace(), 0, 0, 1, 0);
        contactHook = recordPair;
        s_Pairs.clear();
    }
    void TearDown() override {
        contactHook = m_DefaultHook;
        physicsTerminate();
    }
    dBodyID box(float z, bool awake) {
        dBodyID body = makeBoxBody(Vector3f(1, 1, 1), 1, Vector3f(0, 0, z)).body;
        if (!awake)
            dBodyDisable(body);
        return body;
    }
    ContactHook m_DefaultHook = contactHook;
};

class RestingPairsTest : public RestingContactsTest, public ::testing::WithParamInterface<Case> {};

TEST_P(RestingPairsTest, OnlyPairsWithAMovingBodyMakeContacts) {
    // Two boxes stacked on the ground, each pressing slightly into what carries it.
    dBodyID lower = box(0.499f, GetParam().lowerAwake);
    dBodyID upper = box(1.498f, GetParam().upperAwake);
    physicsStep(0.0225f);
    EXPECT_EQ(GetParam().groundContact, touched(lower, nullptr));
    EXPECT_EQ(GetParam().boxContact, touched(lower, upper));
    EXPECT_FALSE(touched(upper, nullptr));
    // The step wakes a resting box that a moving one touches.
    EXPECT_EQ(GetParam().lowerAwake || GetParam().upperAwake, dBodyIsEnabled(lower) != 0);
}

INSTANTIATE_TEST_SUITE_P(States, RestingPairsTest,
                         ::testing::Values(Case{"BothResting", false, false, false, false},
                                           Case{"MovingOnResting", false, true, false, true},
                                           Case{"RestingOnMoving", true, false, true, true},
                                           Case{"BothMoving", true, true, true, true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

/// One hook call as the same scene would make it in another world: bodies by their index.
struct Meeting {
    int body1, body2, count;
    std::vector<dReal> points; ///< position, normal and depth of every contact
    bool operator==(const Meeting& o) const {
        return body1 == o.body1 && body2 == o.body2 && count == o.count &&
               std::memcmp(points.data(), o.points.data(), points.size() * sizeof(dReal)) == 0;
    }
};

std::map<dBodyID, int> s_Index;
std::vector<Meeting> s_Meetings;
dGeomID s_FarGeom = nullptr;
bool s_FarSatOut = false;

void recordMeeting(dBodyID b1, dBodyID b2, dContact* contacts, int count) {
    Meeting m{b1 ? s_Index[b1] : -1, b2 ? s_Index[b2] : -1, count, {}};
    for (int i = 0; i < count; ++i) {
        const dContactGeom& g = contacts[i].geom;
        m.points.insert(m.points.end(),
                        {g.pos[0], g.pos[1], g.pos[2], g.normal[0], g.normal[1], g.normal[2], g.depth});
    }
    s_Meetings.push_back(m);
    s_FarSatOut = s_FarSatOut || dGeomIsEnabled(s_FarGeom) == 0;
}

struct SceneRun {
    std::vector<Meeting> meetings;
    std::vector<dReal> state; ///< every body's position, quaternion and velocities at the end
    bool farSatOut;
    bool allEnabledAfter;
};

/// A settled scene with a far tower at rest, a resting stack that a falling box lands on and
/// a box sliding into a second resting stack: 300 steps, with or without the sit-out.
SceneRun runScene(bool sitOut) {
    physicsInit(Quarn::Math::Tuple3f(0, 0, -0.5f));
    dCreatePlane(physicsSpace(), 0, 0, 1, 0);
    dRandSetSeed(5);
    sitOutFarStillGeoms(sitOut);
    s_Index.clear();
    s_Meetings.clear();
    s_FarSatOut = false;
    std::vector<dBodyID> bodies;
    auto add = [&bodies](float x, float z, float angle, bool awake) {
        PhysicsObject box = makeBoxBody(Vector3f(1, 1, 1), 1, Vector3f(x, 0.1f * x, z), angle);
        if (!awake)
            dBodyDisable(box.body);
        s_Index[box.body] = static_cast<int>(bodies.size());
        bodies.push_back(box.body);
        return box;
    };
    for (int level = 0; level < 4; ++level) {
        const PhysicsObject box = add(20, 0.4995f + level, 0.1f * level, false);
        if (level == 0)
            s_FarGeom = box.geom;
        add(0, 0.4995f + level, 0.2f * level, false);
        add(6, 0.4995f + level, 0.3f * level, false);
    }
    add(0.3f, 6.0f, 0.4f, true);
    dBodySetLinearVel(add(3.5f, 0.52f, 0.0f, true).body, 0.8f, 0, 0);
    for (int step = 0; step < 300; ++step)
        physicsStep(0.0225f);
    SceneRun run{s_Meetings, {}, s_FarSatOut, true};
    for (dBodyID body : bodies)
        for (const dReal* v : {dBodyGetPosition(body), dBodyGetQuaternion(body), dBodyGetLinearVel(body),
                               dBodyGetAngularVel(body)})
            run.state.insert(run.state.end(), v, v + 4);
    for (int i = 0; i < dSpaceGetNumGeoms(physicsSpace()); ++i)
        run.allEnabledAfter = run.allEnabledAfter && dGeomIsEnabled(dSpaceGetGeom(physicsSpace(), i));
    sitOutFarStillGeoms(true);
    physicsTerminate();
    return run;
}

TEST_F(RestingContactsTest, SittingOutFarRestingGeometriesChangesNoBitOfTheStep) {
    physicsTerminate(); // the scene makes its own worlds
    contactHook = recordMeeting;
    const SceneRun plain = runScene(false);
    const SceneRun sitting = runScene(true);
    physicsInit(Quarn::Math::Tuple3f(0, 0, -0.5f)); // for TearDown
    ASSERT_FALSE(plain.farSatOut);
    EXPECT_TRUE(sitting.farSatOut) << "the far tower should have sat the pass out";
    EXPECT_TRUE(sitting.allEnabledAfter) << "sat-out geometries must be back after the step";
    // The falling box and the sliding one meet both resting stacks and the ground.
    std::set<std::pair<int, int>> pairs;
    for (const Meeting& m : plain.meetings)
        pairs.insert({std::min(m.body1, m.body2), std::max(m.body1, m.body2)});
    EXPECT_GE(pairs.size(), 5u);
    ASSERT_EQ(plain.meetings.size(), sitting.meetings.size());
    for (std::size_t i = 0; i < plain.meetings.size(); ++i)
        ASSERT_TRUE(plain.meetings[i] == sitting.meetings[i]) << "hook call " << i << " differs";
    ASSERT_EQ(plain.state.size(), sitting.state.size());
    EXPECT_EQ(0, std::memcmp(plain.state.data(), sitting.state.data(), plain.state.size() * sizeof(dReal)));
}

} // namespace
