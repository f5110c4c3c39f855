#include "ReplayBench.h"

#include "MachineLoad.h"

#include "ODEHelpers/PhysicsWorld.h"
#include "System/Clock.h"
#include "game/Figures.h"
#include "game/GameState.h"
#include "game/Keys.h"
#include "game/LevelChoice.h"
#include "game/ParReplays.h"
#include "game/PhysicsLoop.h"
#include "game/ReplayFile.h"
#include "game/ReplayFrame.h"
#include "game/ReplayWriter.h"
#include "tools/headless/HeadlessGame.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr const char* s_Character = "data/characters/male.animesh";
constexpr int s_LargestLayout = 7;
/// The pace of the headless runs (LevelRun): frames of 15 ms, physics iterations of 5 ms.
constexpr std::int64_t s_FrameMs = 15;
constexpr std::int64_t s_IterationMs = 5;
/// A throw every two seconds: the runner has come on and the last figure is still flying or
/// tumbling, so that up to three ragdolls and the runner move at once.
constexpr int s_FramesPerThrow = 133;
/// A won level is shown this long before space builds it again, as a player would.
constexpr int s_WonFrames = 120;

std::int64_t s_Now = 1000000;
std::uint64_t readClock() {
    return static_cast<std::uint64_t>(s_Now);
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// A throw as a player makes it: the cursor somewhere over the scene, then the click.
void throwSomewhere() {
    Headless::HeadlessGame::moveCursor(300 + std::rand() % 400, 100 + std::rand() % 200);
    throwFigure();
}

/// The busiest baked par run: its level and its file's size per minute of play.
void measureParRuns(ReplayFigures& figures) {
    for (int level = 0; level < s_LevelCount; ++level) {
        const std::string path = parReplayPath(level);
        if (!std::filesystem::exists(path))
            continue;
        const std::uint32_t frames = ReplayFile::read(path).header().frameCount;
        const double minutes = static_cast<double>(frames) * s_FrameMs / 60000.0;
        const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
        if (megabytes / minutes > figures.parMegabytesPerMinute) {
            figures.parMegabytesPerMinute = megabytes / minutes;
            figures.parLevel = level;
        }
    }
}

} // namespace

ReplayFigures measureReplay(double playSeconds) {
    ReplayFigures figures;
    if (!std::filesystem::exists(s_Character))
        return figures;
    Quarn::CppHelpers::setMillisecondsSource(&readClock);
    std::srand(11);
    dRandSetSeed(11);
    std::vector<double> times;
    {
        Headless::HeadlessGame game;
        levelCounter = s_LargestLayout;
        handleKey(' ');
        PhysicsLoop loop(s_Now, &Quarn::ODEHelpers::physicsStep);
        ReplayWriter writer;
        ReplayFrame recorded;
        const std::int64_t start = s_Now;
        const int frames = static_cast<int>(playSeconds * 1000 / s_FrameMs);
        int wonFor = 0;
        for (int i = 1; i <= frames; ++i) {
            for (std::int64_t t = 0; t < s_FrameMs; t += s_IterationMs) {
                s_Now += s_IterationMs;
                loop.iterate(s_Now);
            }
            game.animate(s_Now, static_cast<float>(s_FrameMs));
            game.frame();
            const auto before = std::chrono::steady_clock::now();
            recorded.copyFrom(game.shown(), s_Now - start);
            writer.addFrame(recorded);
            times.push_back(msSince(before));
            wonFor = gameState == GameLevelComplete ? wonFor + 1 : 0;
            if (wonFor == s_WonFrames) {
                levelCounter = s_LargestLayout;
                handleKey(' ');
            } else if (i % s_FramesPerThrow == 0 && gameState == GamePlaying) {
                throwSomewhere();
                ++figures.throws;
            }
        }
        ReplayHeader header;
        header.width = 1024;
        header.height = 768;
        const auto before = std::chrono::steady_clock::now();
        const std::size_t bytes = writer.finish(header).size();
        figures.finishMs = msSince(before);
        figures.playSeconds = static_cast<double>(s_Now - start) / 1000;
        figures.megabytesPerMinute = static_cast<double>(bytes) / 1e6 / (figures.playSeconds / 60);
    }
    Quarn::CppHelpers::setMillisecondsSource(nullptr);
    figures.frames = static_cast<int>(times.size());
    for (double ms : times) {
        figures.meanMs += ms;
        figures.worstMs = std::max(figures.worstMs, ms);
    }
    figures.meanMs /= static_cast<double>(std::max<std::size_t>(1, times.size()));
    std::sort(times.begin(), times.end());
    figures.medianMs = times.empty() ? 0 : times[times.size() / 2];
    measureParRuns(figures);
    figures.load = loadAverage();
    figures.measured = true;
    return figures;
}
