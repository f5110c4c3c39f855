/*
 * Plays one level headless at a fixed pace. The game's millisecond clock is replaced by a counter
 * that moves only when frame() advances it. Construction resets the clock, builds a HeadlessGame
 * and seeds both random generators, then chooses the level and presses space, so two runs with the
 * same level and seed see the same times and random numbers. Each frame steps the physics loop,
 * then the game's animate and frame steps, then notes the first win and tells the watcher.
 * Solutions are replayed throw by throw through play().
 */
#include "tools/headless/LevelRun.h"

#include "ODEHelpers/BoxBody.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "System/Clock.h"
#include "game/Aim.h"
#include "game/CustomLevels.h"
#include "game/Figures.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/Keys.h"
#include "game/LevelFile.h"

#include <ode/ode.h>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace Headless {

namespace {

/// The game's clock while a run lives: it moves only with the frames.
std::uint64_t s_Now = 0;
// Installed as the game's millisecond source while a run lives.
std::uint64_t readRunClock() {
    return s_Now;
}
// Every run starts its clock from the same value, so repeated runs see the same times.
constexpr std::uint64_t s_ClockStart = 1000000;

} // namespace

LevelRun::LevelRun(int layout, std::uint32_t seed) {
    startGame(seed);
    // Set after startGame, whose new game state would otherwise override it, and before space
    // builds the level.
    levelCounter = layout;
    startLevel();
}

LevelRun::LevelRun(const LevelFile& level, std::uint32_t seed) {
    // A bad file is refused, every fault named, before the clock and the game are touched.
    if (!level.good())
        playOnlyLevel(level);
    startGame(seed);
    playOnlyLevel(level);
    startLevel();
}

// The clock is reset and installed before the game is built, so even start-up reads run time; the
// seeds are set after construction.
void LevelRun::startGame(std::uint32_t seed) {
    s_Now = s_ClockStart;
    Quarn::CppHelpers::setMillisecondsSource(&readRunClock);
    m_Game.reset(new HeadlessGame);
    std::srand(seed);
    dRandSetSeed(seed);
}

void LevelRun::startLevel() {
    handleKey(' ');
    // The physics loop starts at the current run time, so its first iteration steps only the 5 ms
    // the frame adds.
    m_Loop.reset(new PhysicsLoop(static_cast<std::int64_t>(s_Now), &Quarn::ODEHelpers::physicsStep));
}

LevelRun::~LevelRun() {
    // The physics loop goes first, then the game, and only then is the clock source uninstalled.
    m_Loop.reset();
    m_Game.reset();
    Quarn::CppHelpers::setMillisecondsSource(nullptr);
}

void LevelRun::frame() {
    // 15 ms in 5 ms steps gives three physics iterations per frame, leaving the clock 15 ms later.
    for (int t = 0; t < s_FrameMs; t += s_IterationMs) {
        s_Now += s_IterationMs;
        m_Loop->iterate(static_cast<std::int64_t>(s_Now));
    }
    m_Game->animate(static_cast<std::int64_t>(s_Now), static_cast<float>(s_FrameMs));
    m_Game->frame();
    // Only the first winning frame is recorded; throws made after that do not change it.
    if (m_WonWith < 0 && won())
        m_WonWith = guysThrown;
    if (m_Watcher)
        m_Watcher(m_Game->shown());
}

void LevelRun::frames(int n) {
    for (int i = 0; i < n; ++i)
        frame();
}

void LevelRun::play(const SolutionThrow& throwMade) {
    // The cursor is placed first, so the aim shown over the frames and the click both use this
    // pixel.
    HeadlessGame::moveCursor(throwMade.x, throwMade.y);
    frames(throwMade.frames);
    throwFigure();
}

void LevelRun::gripPixel(int& x, int& y) {
    // Screen coordinates in [-1, 1] are mapped to pixels with y flipped: (0, 0) becomes (512,
    // 384), and y = 1 becomes pixel row 0.
    x = static_cast<int>(std::lround((gripScreenPosition.x() + 1) * 0.5f * HeadlessGame::s_Width));
    y = static_cast<int>(std::lround((1 - gripScreenPosition.y()) * 0.5f * HeadlessGame::s_Height));
}

int LevelRun::settle(int maxFrames) {
    int frames = 0;
    // Stops at maxFrames even while bodies still move; it runs no frame at all when already won or
    // resting.
    while (frames < maxFrames && !won() && !resting()) {
        frame();
        ++frames;
    }
    return frames;
}

bool LevelRun::won() const {
    return gameState == GameLevelComplete;
}

int LevelRun::thrown() const {
    return guysThrown;
}

int LevelRun::standing() const {
    int count = 0;
    for (std::int32_t i = 0; i < crateCount; ++i)
        if (boxStillStanding(crateKinds[i], Quarn::ODEHelpers::geomPosition(crateGeoms[i]).z()))
            ++count;
    return count;
}

float LevelRun::heightAboveDown() const {
    float sum = 0;
    for (std::int32_t i = 0; i < crateCount; ++i) {
        const float z = Quarn::ODEHelpers::geomPosition(crateGeoms[i]).z();
        if (boxStillStanding(crateKinds[i], z))
            sum += z - s_DownHeight;
    }
    return sum;
}

// A world with no bodies counts as resting.
bool LevelRun::resting() const {
    for (dBodyID body : worldBodies())
        if (dBodyIsEnabled(body))
            return false;
    return true;
}

int LevelRun::playSolution(const LevelSolution& solution, int settleFrames) {
    for (const SolutionThrow& t : solution.throws) {
        // Throws after the win are skipped, so wonWith() matches the throws that were needed.
        if (won())
            break;
        play(t);
    }
    // Called even after a win; it then returns at once, since settle stops on a won level.
    settle(settleFrames);
    return wonWith();
}

int LevelRun::replay(const LevelSolution& solution, int settleFrames) {
    // The run lives only inside this call, so only one run exists at a time.
    LevelRun run(solution.layout, solution.seed);
    return run.playSolution(solution, settleFrames);
}

int LevelRun::replay(const LevelFile& level, const LevelSolution& solution, int settleFrames) {
    LevelRun run(level, solution.seed);
    return run.playSolution(solution, settleFrames);
}

} // namespace Headless
