#include "game/PhysicsThread.h"

#include "Mesh/RagdollController.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "System/Assert.h"
#include "System/Clock.h"
#include "System/Fatal.h"
#include "game/Character.h"
#include "game/GameState.h"
#include "game/PhysicsLoop.h"

#include <ode/ode.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

WorldMutex worldMutex;
std::atomic<bool> stopPhysics{false};
float stepsPerSecond = 0;

namespace {

std::int64_t now() {
    return static_cast<std::int64_t>(Quarn::CppHelpers::milliseconds());
}

/// Sleeps until the loop is due. The clock counts whole milliseconds of the monotonic
/// clock, so the sleep ends at the start of the due millisecond rather than up to one
/// millisecond late; that keeps the rate at 500 iterations per second.
void waitForPace(const PhysicsLoop& loop) {
    using namespace std::chrono;
    std::int64_t wait;
    while ((wait = loop.msUntilDue(now())) > 0 && !stopPhysics.load()) {
        const auto intoMillisecond = steady_clock::now().time_since_epoch() % milliseconds(1);
        std::this_thread::sleep_for(milliseconds(wait) - intoMillisecond);
    }
}

/// Asks for a low real-time priority for the calling thread, where the system grants it: on
/// a busy machine an ordinary thread is now and then woken a few milliseconds late, and
/// every late wake-up costs an iteration. Without the permission the thread runs as it is.
void raisePriority() {
    sched_param param{};
    param.sched_priority = 1;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

std::thread s_Thread;
std::future<int> s_ThreadResult;

} // namespace

int physicsThreadMain(void*) {
    try {
        // Collision runs on this thread; harmless where the library keeps no per-thread data.
        dAllocateODEDataForThread(dAllocateMaskAll);
        // Wake-ups that come late by a millisecond cost an iteration; the default timer slack
        // of 50 us only adds to that.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        PhysicsLoop loop(now(), &Quarn::ODEHelpers::physicsStep);
        while (!stopPhysics.load()) {
            waitForPace(loop);
            std::lock_guard<WorldMutex> lock(worldMutex);
            loop.iterate(now());
        }
        dCleanupODEAllDataForThread();
        return 0;
    } catch (const Quarn::Errors::Fatal& e) {
        std::fprintf(stderr, "%s\n", e.message());
        std::fflush(stderr);
        dCleanupODEAllDataForThread();
        return -1;
    }
}

void startPhysicsThread() {
    QUARN_ASSERT(!s_Thread.joinable());
    stopPhysics = false;
    std::packaged_task<int()> task([] {
        raisePriority();
        return physicsThreadMain(nullptr);
    });
    s_ThreadResult = task.get_future();
    s_Thread = std::thread(std::move(task));
}

int stopPhysicsThread(std::int64_t timeoutMs) {
    stopPhysics = true;
    if (!s_Thread.joinable())
        return 0;
    if (s_ThreadResult.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready) {
        // Tearing the world down under a running step would crash; wait for the thread.
        std::fprintf(stderr, "Physics thread still running after %lld ms, waiting for it\n",
                     static_cast<long long>(timeoutMs));
        std::fflush(stderr);
    }
    s_Thread.join();
    return s_ThreadResult.get();
}

void pushThrownFigure(Character& figure, float strength) {
    auto* ragdoll = dynamic_cast<Quarn::Mesh::RagdollController*>(figure.controller.rawUnchecked());
    if (ragdoll == nullptr)
        return;
    // The push is given in the figure's frame; a ragdoll's frame is the world's.
    const Quarn::Math::Vector3f force =
        figure.worldMatrix().inverse().transformVector(throwVector) * strength;
    // Each body but the first (the small box at the root joint) gets the push at its own
    // centre. Given at the grip, as the throw line suggests, the force's arm spun the light
    // hand, finger and toe boxes hard enough to fling them far faster than the figure and
    // through the ground; at the centres the figure flies where it is aimed, limbs trailing.
    // A ragdoll put to rest is woken first: the library keeps adding forces to a resting body
    // and applies them all in the step it wakes in, which flung a figure pushed while asleep
    // through the ground in one step when another touched it a second later.
    const std::vector<dBodyID>& bodies = ragdoll->bodies();
    for (std::size_t i = 1; i < bodies.size(); ++i) {
        if (!dBodyIsEnabled(bodies[i]))
            dBodyEnable(bodies[i]);
        dBodyAddForce(bodies[i], force.x(), force.y(), force.z());
    }
}
