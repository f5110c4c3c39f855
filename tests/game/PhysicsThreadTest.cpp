/*
 * startPhysicsThread steps the shared world in a separate thread that takes worldMutex for each
 * iteration. stopPhysicsThread(timeout) returns that thread's exit code, and it waits for the
 * thread even past the timeout, logging to stderr when it does. physicsThreadMain, run directly,
 * turns a Fatal thrown during a step into exit code -1 and prints its text. TearDown stops the
 * thread and restores the global contactHook before shutting physics down.
 */
#include "game/PhysicsThread.h"
#include "game/GameCore.h"

#include "ODEHelpers/BoxBody.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "System/Fatal.h"
#include "game/GameState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Quarn::ODEHelpers;
using Quarn::Math::Vector3f;

namespace {

class PhysicsThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        physicsInit(worldGravity);
        // A ground plane at z = 0 gives dropped boxes something to land on.
        dCreatePlane(physicsSpace(), 0, 0, 1, 0);
        figures.clear();
    }
    void TearDown() override {
        stopPhysicsThread();
        contactHook = m_DefaultHook;
        physicsTerminate();
    }
    dBodyID dropBox(float z) { return makeBoxBody(Vector3f(0.5f, 0.5f, 0.5f), 1, Vector3f(0, 0, z)).body; }
    ContactHook m_DefaultHook = contactHook;
};

double height(dBodyID body) {
    // Reading under the mutex keeps this from racing with a step in progress.
    std::lock_guard<WorldMutex> lock(worldMutex);
    return dBodyGetPosition(body)[2];
}

TEST_F(PhysicsThreadTest, StepsTheWorldUntilStopped) {
    dBodyID box = dropBox(5);
    startPhysicsThread();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls for at most 10 s, so a thread that never steps fails the test instead of hanging it.
    while (height(box) > 4.99 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LT(height(box), 4.99) << "the box never fell";
    EXPECT_EQ(0, stopPhysicsThread());
    const double stopped = height(box);
    // 20 ms would allow several 2 ms iterations if stepping had gone on.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(stopped, height(box)) << "the world moved after the stop";
}

TEST_F(PhysicsThreadTest, StopWaitsForTheThreadEvenPastTheTimeout) {
    dropBox(5);
    startPhysicsThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The iteration blocks while this thread holds the mutex, so stop cannot end within its 20 ms
    // timeout.
    worldMutex.lock(); // the thread now blocks at its next iteration
    std::atomic<bool> returned{false};
    int code = -2;
    testing::internal::CaptureStderr();
    std::thread stopper([&] {
        code = stopPhysicsThread(20);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(returned.load()) << "stop returned while the thread was still inside its iteration";
    worldMutex.unlock();
    stopper.join();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(returned.load());
    // The stop reports exit code 0 even though it overran, and the overrun shows up only in the
    // log.
    EXPECT_EQ(0, code);
    EXPECT_NE(std::string::npos, log.find("Physics thread still running after 20 ms")) << log;
}

void failingHook(dBodyID, dBodyID, dContact*, int) {
    throw Quarn::Errors::Fatal("impact went wrong");
}

TEST_F(PhysicsThreadTest, AFatalWhileSteppingEndsTheThreadWithItsText) {
    // A box of side 0.5 with its centre at 0.249 already overlaps the plane, so the first step
    // makes a contact and calls the hook.
    dropBox(0.249f); // touching the ground from the first step
    contactHook = failingHook;
    // Cleared so the loop, run here on the test's own thread, keeps stepping until the hook
    // throws.
    stopPhysics = false;
    testing::internal::CaptureStderr();
    const int code = physicsThreadMain(nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(-1, code);
    EXPECT_EQ("impact went wrong\n", log);
}

} // namespace
