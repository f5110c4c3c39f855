#pragma once

#include "game/LevelSolutions.h"
#include "game/PhysicsLoop.h"
#include "tools/headless/HeadlessGame.h"

#include <cstdint>
#include <functional>
#include <memory>

class LevelFile;

namespace Headless {

/// One level played headless at a fixed pace, as a player would play it: frames of 15 ms,
/// each caught up by three physics iterations of 5 ms (the soak's pace), the game's clock
/// moving only with them. Throws are window pixels and frame counts; nothing else reaches
/// the game. One instance at a time (the game state is global).
class LevelRun {
public:
    static constexpr int s_FrameMs = 15;
    static constexpr int s_IterationMs = 5;

    /// Seeds both of the game's random generators with seed, then builds layout with the space
    /// key, as after the title: the level shown is layoutOfLevel's inverse and its first runner
    /// comes on.
    LevelRun(int layout, std::uint32_t seed);
    /// Seeds both random generators with seed, then plays the level file `level` alone, as
    /// "-level FILE" does: space on the title builds it and its first runner comes on. Throws
    /// Fatal, naming every fault, when the file is not a good level.
    LevelRun(const LevelFile& level, std::uint32_t seed);
    ~LevelRun();
    LevelRun(const LevelRun&) = delete;
    LevelRun& operator=(const LevelRun&) = delete;

    /// Told of every frame once it has run, with what it showed (a recording keeps it).
    using FrameWatcher = std::function<void(const FrameSnapshot& shown)>;

    /// One frame: the physics catches up, then the frame's game logic and the level test;
    /// then the watcher, when there is one, sees what it showed.
    void frame();
    /// n frames.
    void frames(int n);
    /// The cursor at (x, y) for throw.frames frames, then the click.
    void play(const SolutionThrow& throwMade);
    /// Where the running figure's grip point was on screen at the last frame, in window pixels
    /// (origin top left): a pull from there down the screen throws the figure up and forward.
    static void gripPixel(int& x, int& y);
    /// Frames until every body of the world rests or the level is won, at most maxFrames;
    /// returns the frames run.
    int settle(int maxFrames);

    /// Installs the watcher of every later frame; an empty one watches nothing.
    void watchFrames(FrameWatcher watcher) { m_Watcher = std::move(watcher); }
    /// What the last frame showed.
    const FrameSnapshot& shown() const { return m_Game->shown(); }

    /// Whether the level is complete.
    bool won() const;
    /// Figures thrown so far in this level.
    int thrown() const;
    /// Figures thrown when the level was won (later throws still count in thrown(), as in the
    /// game, but not here); -1 while it is not won.
    int wonWith() const { return m_WonWith; }
    /// Target boxes (crates, pillars, beams) whose centre is still above the height that counts
    /// as down.
    int standing() const;
    /// How far those boxes still have to fall: the sum of their centres' heights above it.
    float heightAboveDown() const;
    /// Whether every body of the world has been put to rest.
    bool resting() const;

    /// Plays solution's throws on this run, from its first frame, until the level is won, then
    /// lets it settle for at most settleFrames frames; returns wonWith().
    int playSolution(const LevelSolution& solution, int settleFrames);

    /// Plays a stored solution from its start, throw by throw until the level is won; returns
    /// the figures it took, or -1 when it was not won within settleFrames frames after the last
    /// throw.
    static int replay(const LevelSolution& solution, int settleFrames);
    /// The same for a solution of the level file `level` (its seed and throws; the level and
    /// layout it names play no part).
    static int replay(const LevelFile& level, const LevelSolution& solution, int settleFrames);

private:
    /// The clock, the game and its random generators, before the level is chosen.
    void startGame(std::uint32_t seed);
    /// Space on the title, then the physics from the clock's start.
    void startLevel();

    std::unique_ptr<HeadlessGame> m_Game;
    std::unique_ptr<PhysicsLoop> m_Loop;
    FrameWatcher m_Watcher;
    int m_WonWith = -1;
};

} // namespace Headless
