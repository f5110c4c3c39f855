// Resting bodies skip the contact pass among themselves and with the static ground, which
// keeps a settled scene cheap to step; a moving body still collides with them and wakes them.

#include "ODEHelpers/BoxBody.h"
#include "ODEHelpers/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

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

} // namespace
