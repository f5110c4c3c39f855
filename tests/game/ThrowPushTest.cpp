#include "BipedFixture.h"
#include "Mesh/RagdollController.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "ScratchDir.h"
#include "game/Character.h"
#include "game/GameCore.h"
#include "game/GameState.h"
#include "game/PhysicsLoop.h"
#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

using Quarn::Pointer;
using Quarn::Math::Vector3f;
using Quarn::Mesh::RagdollController;

namespace {

/// Force and torque on each ragdoll body at every sub-step, read instead of stepping.
struct Sample {
    std::vector<Vector3f> forces;
    std::vector<Vector3f> torques;
};
std::vector<Sample> s_Samples;
const RagdollController* s_Ragdoll = nullptr;

Vector3f read(const dReal* v) {
    return Vector3f(v[0], v[1], v[2]);
}

void sampleForces(float) {
    Sample s;
    for (dBodyID b : s_Ragdoll->bodies()) {
        s.forces.push_back(read(dBodyGetForce(b)));
        s.torques.push_back(read(dBodyGetTorque(b)));
        dBodySetForce(b, 0, 0, 0);
        dBodySetTorque(b, 0, 0, 0);
    }
    s_Samples.push_back(s);
}

class ThrowPushTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quarn::ODEHelpers::physicsInit(worldGravity);
        const std::string path = m_Dir.file("animations.txt");
        std::ofstream(path) << QuarnTest::bipedDescriptions();
        figures.clear();
        for (int i = 0; i < 2; ++i)
            figures.push_back(Pointer<Character>(new Character(path.c_str(), QuarnTest::makeBiped())));
        figures[0]->goLimp();
        s_Ragdoll = figures[0]->ragdoll();
        s_Samples.clear();
        throwVector = Vector3f(0, 0.004f, 0.003f);
        throwOrigin = Vector3f(0, 0, 1.7f);
    }
    void TearDown() override {
        figures.clear();
        Quarn::ODEHelpers::physicsTerminate();
    }
    QuarnTest::ScratchDir m_Dir;
};

TEST_F(ThrowPushTest, PushesEveryBodyButTheFirstWithAHalfSineAtItsCentre) {
    const std::int64_t start = 50000;
    throwTime = start;
    PhysicsLoop loop(start, sampleForces);
    // The push time of a sub-step is the time stepped so far in its iteration plus the
    // iteration's distance from the throw.
    std::vector<float> pushMs;
    loop.iterate(start + 20); // four sub-steps: 25, 30, 35, 40 ms
    for (float elapsed : {5, 10, 15, 20})
        pushMs.push_back(elapsed + 20);
    loop.iterate(start + 180); // 180 ms in sub-steps of 5: the push ends at 200 ms
    for (int k = 1; k <= 32; ++k)
        pushMs.push_back(5.0f * k + 180);
    ASSERT_EQ(pushMs.size(), s_Samples.size());
    for (std::size_t k = 0; k < s_Samples.size(); ++k) {
        const float ms = pushMs[k];
        const float strength = ms < 200 ? std::sin(3.14159265f * ms * 0.005f) : 0.0f;
        const Sample& s = s_Samples[k];
        SCOPED_TRACE("sub-step " + std::to_string(k));
        EXPECT_APPROX(Vector3f(0, 0, 0), s.forces[0], 0) << "the first body is left out";
        for (std::size_t b = 1; b < s.forces.size(); ++b) {
            EXPECT_APPROX(throwVector * strength, s.forces[b], 1e-7f);
            // At the body's centre: no turn of its own, however far it is from the grip.
            EXPECT_APPROX(Vector3f(0, 0, 0), s.torques[b], 0);
        }
    }
}

TEST_F(ThrowPushTest, ARagdollAtRestIsWokenSoThatNoPushIsHeldBack) {
    // A click while the newest figure is already limp pushes the one before it, which may
    // have been put to rest.
    for (const std::vector<dBodyID>* bodies : {&s_Ragdoll->bodies(), &s_Ragdoll->connectorBodies()})
        for (dBodyID b : *bodies)
            dBodyDisable(b);
    throwTime = 1000;
    PhysicsLoop loop(1000, &Quarn::ODEHelpers::physicsStep);
    loop.iterate(1040);
    for (std::size_t b = 1; b < s_Ragdoll->bodies().size(); ++b) {
        dBodyID body = s_Ragdoll->bodies()[b];
        SCOPED_TRACE("body " + std::to_string(b));
        EXPECT_TRUE(dBodyIsEnabled(body));
        // Each push acted in its own step: nothing is left waiting on the body.
        EXPECT_APPROX(Vector3f(0, 0, 0), read(dBodyGetForce(body)), 0);
        EXPECT_GT(read(dBodyGetLinearVel(body)).length(), 0.0f);
    }
}

TEST_F(ThrowPushTest, NothingIsPushedWithoutASecondFigureOrARagdoll) {
    throwTime = 1000;
    for (int variant = 0; variant < 2; ++variant) {
        if (variant == 0)
            figures.pop_back(); // the thrown figure is the only one
        else
            figures = {Pointer<Character>(
                           new Character(m_Dir.file("animations.txt").c_str(), QuarnTest::makeBiped())),
                       figures[0]}; // the second-newest is not a ragdoll
        s_Samples.clear();
        PhysicsLoop loop(1000, sampleForces);
        loop.iterate(1040);
        ASSERT_EQ(8u, s_Samples.size());
        for (const Sample& s : s_Samples)
            for (const Vector3f& f : s.forces)
                EXPECT_APPROX(Vector3f(0, 0, 0), f, 0) << "variant " << variant;
    }
}

} // namespace
