// Scripted play on two threads: the real physics thread steps the world while this thread
// plays the render side, calling the game's per-frame logic, throws, keys, level changes and
// clears under worldMutex as the shell's callbacks do. Built under ThreadSanitizer it shows
// whether anything the two threads share escapes the lock.
//
// Usage: scripted_play [seconds=30] [seed=1]
// Exits 0 when the world stayed sound and the physics thread ended normally.

#include "tools/headless/HeadlessGame.h"

#include "System/Clock.h"
#include "System/Fatal.h"
#include "game/Figures.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/Keys.h"
#include "game/PhysicsLoop.h"
#include "game/PhysicsThread.h"
#include "game/Scene.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>

using Headless::HeadlessGame;

namespace {

constexpr int s_FrameMs = 16;
/// The speed and ground bounds are the soak's to judge, on a repeatable world; here, where
/// the real clock makes every run differ, the world is checked for what threads could break:
/// finite poses and every box, figure and geometry where it belongs.
constexpr float s_NoBound = std::numeric_limits<float>::infinity();

std::int64_t now() {
    return static_cast<std::int64_t>(Quarn::CppHelpers::milliseconds());
}

struct Tally {
    long frames = 0;
    int throws = 0;
    int levels = 0;
    int keys = 0;
    float lowestRate = 1e9f;
    float fastest = 0;
};

/// One render-side frame: what onAnimate and onRender do to the game under the lock, plus a
/// read of every pose as the drawing would make it.
Headless::WorldFault frame(HeadlessGame& game, std::int64_t time, float elapsed, Tally& tally) {
    std::lock_guard<WorldMutex> lock(worldMutex);
    game.animate(time, elapsed);
    game.frame();
    if (stepsPerSecond > 0)
        tally.lowestRate = std::min(tally.lowestRate, stepsPerSecond);
    Headless::WorldLimits limits;
    limits.maxSpeed = s_NoBound;
    limits.lowestZ = -s_NoBound;
    return Headless::checkWorld(limits, tally.fastest);
}

/// The scripted player: a throw about every 0.7 s, now and then key c or b, the next layout
/// every 4 s (with space where the game takes it, else the same clear and build).
void act(long frameIndex, Tally& tally) {
    if (frameIndex % 44 == 0) {
        HeadlessGame::moveCursor(std::rand() % 1024, std::rand() % 768);
        std::lock_guard<WorldMutex> lock(worldMutex);
        throwFigure();
        ++tally.throws;
    }
    if (frameIndex % 97 == 0) {
        onKeyPressed(std::rand() % 2 ? 'c' : 'b');
        ++tally.keys;
    }
    if (frameIndex % 250 == 0) {
        std::lock_guard<WorldMutex> lock(worldMutex);
        levelCounter = tally.levels % 11;
        if (gameState == GameTitle || gameState == GameLevelComplete) {
            handleKey(' ');
        } else {
            clearScene();
            buildLevel();
            spawnFigure();
        }
        ++tally.levels;
    }
}

/// Stops the physics thread on every way out, before the world it steps is torn down.
struct PhysicsThreadGuard {
    ~PhysicsThreadGuard() { stopPhysicsThread(1000); }
};

int play(double seconds) {
    HeadlessGame game;
    // The title scene, as start-up leaves it, before the thread starts.
    addTower(6, Quarn::Math::Vector2f(0, 0), 1);
    spawnFigure();
    startPhysicsThread();
    PhysicsThreadGuard guard;

    Tally tally;
    Headless::WorldFault fault;
    const std::int64_t start = now();
    std::int64_t last = start;
    while (!fault.found() && now() - start < static_cast<std::int64_t>(seconds * 1000)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(s_FrameMs));
        const std::int64_t time = now();
        fault = frame(game, time, static_cast<float>(time - last), tally);
        last = time;
        act(++tally.frames, tally);
    }
    const int threadResult = stopPhysicsThread(1000);

    std::printf("played %.1f s: %ld frames, %d throws, %d keys, %d levels; fastest body %.3f; lowest "
                "physics rate %.1f it/s\n",
                static_cast<double>(now() - start) / 1000, tally.frames, tally.throws, tally.keys,
                tally.levels, tally.fastest, tally.lowestRate);
    if (fault.found()) {
        std::printf("FAULT: %s\n", fault.what.c_str());
        return 1;
    }
    if (threadResult != 0) {
        std::printf("FAULT: the physics thread ended with %d\n", threadResult);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 30.0;
    std::srand(argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1u);
    try {
        return play(seconds);
    } catch (const Quarn::Errors::Fatal& e) {
        std::printf("FAULT: %s\n", e.message());
        return 1;
    }
}
