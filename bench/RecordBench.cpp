/*
 * Times what recording adds to a frame by driving the game on a clock of its own. It builds the
 * largest layout with one figure and advances the clock in physics paces up to each 16 ms frame.
 * It then animates, throws figures early on, and copies the shown frame. Only the copy into a
 * replay frame and its coding into the writer are timed. The compressed size over the whole run is
 * scaled to bytes per minute of play.
 */
#include "RecordBench.h"

#include "Mesh/AnimatedMesh.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "System/Clock.h"
#include "game/Figures.h"
#include "game/FrameSnapshot.h"
#include "game/GameCore.h"
#include "game/GameState.h"
#include "game/PhysicsLoop.h"
#include "game/ReplayFrame.h"
#include "game/ReplayWriter.h"
#include "game/Scene.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

constexpr const char* s_Character = "data/characters/male.animesh";
constexpr int s_LargestLayout = 7;
constexpr std::int64_t s_FrameMs = 16;
constexpr int s_Throws = 3;

// The simulated time in milliseconds; the lambda installed as the milliseconds source reads it, so
// game code sees only the values this loop advances.
std::int64_t s_Now = 1000000;

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

RecordFigures measureRecording(int frames) {
    RecordFigures figures;
    // Without the character file the figures stay zero with measured false, and the clock source
    // is never replaced.
    if (!std::filesystem::exists(s_Character))
        return figures;
    // The game's clock is this run's: every frame is exactly 16 ms after the one before.
    Quarn::CppHelpers::setMillisecondsSource([]() -> std::uint64_t { return static_cast<std::uint64_t>(s_Now); });
    resetGameState();
    startWorld();
    characterMesh = Quarn::Pointer<Quarn::Mesh::AnimatedMesh>(new Quarn::Mesh::AnimatedMesh);
    characterMesh->load(s_Character);
    levelCounter = s_LargestLayout;
    buildLevel();
    spawnFigure();

    PhysicsLoop loop(s_Now, &Quarn::ODEHelpers::physicsStep);
    FrameSnapshot shown;
    ReplayFrame recorded;
    ReplayWriter writer;
    const std::int64_t start = s_Now;
    for (int i = 0; i < frames; ++i) {
        // The clock moves in whole paces until 16 ms are covered; a pace that does not divide 16
        // would overshoot each frame and let physics drift ahead of the frames.
        for (std::int64_t t = 0; t < s_FrameMs; t += PhysicsLoop::s_PaceMs) {
            s_Now += PhysicsLoop::s_PaceMs;
            loop.iterate(s_Now);
        }
        animateGame(cameraHomeView(), 1024, 768, s_Now, static_cast<float>(s_FrameMs));
        // A throw every second for the first few seconds: figures fly, then lie in the scene.
        if (i % 60 == 30 && i / 60 < s_Throws)
            throwFigure();
        copyFrame(shown, cameraHomeView(), stdout);
        // Only copyFrom and addFrame fall between the two clock reads; physics, animation and
        // copyFrame stay outside the timed span.
        const auto before = std::chrono::steady_clock::now();
        recorded.copyFrom(shown, s_Now - start);
        writer.addFrame(recorded);
        const double ms = msSince(before);
        figures.meanMs += ms;
        figures.worstMs = std::max(figures.worstMs, ms);
    }
    figures.frames = frames;
    figures.meanMs /= frames;
    // 3750 frames of 16 ms make 60000 ms, one minute, so bytesPerMinute then equals packedBytes.
    const double minutes = static_cast<double>(frames * s_FrameMs) / 60000.0;
    figures.bytesPerMinute = static_cast<double>(writer.packedBytes()) / minutes;
    figures.measured = true;
    // The world stops and the mesh is released before the real clock is restored, so later code
    // reads the real clock again.
    stopWorld();
    characterMesh = nullptr;
    Quarn::CppHelpers::setMillisecondsSource(nullptr);
    return figures;
}
