#include "game/PhysicsThread.h"

#include "ODEHelpers/PhysicsWorld.h"
#include "System/Assert.h"
#include "System/Clock.h"
#include "System/Fatal.h"
#include "game/PhysicsLoop.h"
#include "game/PlayReport.h"

#include <ode/ode.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

WorldMutex worldMutex;
std::atomic<bool> stopPhysics{false};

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

/// When the process ends with the thread still running (the window system's library ends it
/// when the display goes away), the thread is stopped before the world it steps is destroyed
/// under it; a running std::thread would also abort the exit.
void stopAtExit() {
    if (s_Thread.joinable())
        stopPhysicsThread(1000);
}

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
            const double asked = PlayReport::enabled() ? PlayReport::nowMs() : 0;
            std::lock_guard<WorldMutex> lock(worldMutex);
            if (PlayReport::enabled())
                PlayReport::iteration(PlayReport::nowMs() - asked);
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
    static const bool s_StopsAtExit = std::atexit(stopAtExit) == 0;
    (void)s_StopsAtExit;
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
