#pragma once

#include "game/LevelSolutions.h"
#include "tools/solver/ForkPool.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>

class LevelFile;

namespace Headless {
class LevelRun;
}

namespace Solver {

/// How hard to look.
struct SearchSettings {
    std::uint32_t seed = 1;  ///< seeds the game's random numbers and the choice of throws
    int candidates = 12;     ///< throws tried for each figure
    int widened = 24;        ///< more throws tried where the best of those gains nothing
    int maxFigures = 30;     ///< figures after which the level counts as not won
    int maxWaitFrames = 160; ///< longest wait before a click (frames of 15 ms)
    int settleFrames = 200;  ///< longest wait after a throw for the scene to rest
    int jobs = 2;            ///< throws tried at the same time, each in its own process
    double seconds = 0;      ///< wall time after which the search stops where it stands (0: none)
};

/// What the search of one level found.
struct SearchResult {
    bool won = false;
    LevelSolution solution; ///< the throws; par is their number when won
    int boxes = 0;          ///< target boxes of the layout
    int tried = 0;          ///< throws simulated
    int widenings = 0;      ///< figures for which the wider search was needed
    double seconds = 0;     ///< wall time
    std::string lastState;  ///< when not won: what still stood
    bool outOfTime = false; ///< the time limit stopped the search
    int standing = 0;       ///< target boxes still standing where the search stopped
};

/// Where a search stands: after every throw tried and every figure played.
struct SearchProgress {
    int figures = 0;    ///< figures played
    int tried = 0;      ///< throws simulated
    int standing = 0;   ///< target boxes still standing
    int boxes = 0;      ///< target boxes of the level
    bool won = false;   ///< the level is won
    double seconds = 0; ///< wall time so far
};

/// A greedy search of one layout on the headless game: for each figure it tries candidate
/// throws (a wait while the runner crosses, then the cursor put at an offset from where the
/// runner's grip is on screen, mostly below it, which flings the figure up and forward into
/// the scene; the throw stored is the wait and the cursor's pixel), each from the same state
/// and simulated until the scene rests, keeps the one that leaves the fewest target boxes
/// standing (then the least height still to fall), plays it and goes on from there until the
/// level is won. Where the best candidate gains nothing, more are tried. Deterministic for a
/// seed.
class LevelSearch {
public:
    LevelSearch(int layout, const SearchSettings& settings, std::FILE* progress);
    /// Searches the level file `level`, played alone as "-level FILE" plays it; its solution
    /// names no level or layout (-1).
    LevelSearch(const LevelFile& level, const SearchSettings& settings, std::FILE* progress);
    ~LevelSearch();

    /// Tells show where the search stands, after every throw tried and every figure played, in
    /// place of the progress lines.
    void onProgress(std::function<void(const SearchProgress&)> show) { m_Show = std::move(show); }

    /// Searches until the level is won, settings.maxFigures figures are spent or the time is
    /// up, then replays the throws from a fresh start to confirm the win. When the time is up
    /// the best throw among those that had answered is played before it stops.
    SearchResult run();

    /// Where a candidate throw left the level once the scene rested.
    struct Outcome {
        int wonWith = -1; ///< figures it took, or -1 while not won
        int standing = 0; ///< target boxes still standing
        float height = 0; ///< their height still to fall
        /// A win, else fewer boxes standing, else less height still to fall.
        bool beats(const Outcome& other) const;
    };

    /// A candidate throw: its wait (frames), and the cursor's offset from the grip at the click
    /// (pixels, +y down the screen).
    struct Candidate {
        int frames, dx, dy;
    };

private:
    Candidate sample();
    /// Tries count new candidates from the state of run (in forked processes, which leave it
    /// as it is); the best seen so far stays in best and bestThrow. Those that had not answered
    /// when the time was up are left out, and the search marked out of time.
    void tryCandidates(Headless::LevelRun& run, int count, const Outcome& now, Outcome& best,
                       SolutionThrow& bestThrow, bool& any);
    void report(int figure, bool stalled, const Outcome& best, double seconds);
    void show(int figures, int tried, const Outcome& state) const;
    /// The level at its start, seeded.
    std::unique_ptr<Headless::LevelRun> start() const;
    /// Figures the throws of solution win the level with from a fresh start, or -1.
    int replay(const LevelSolution& solution) const;
    double seconds() const;
    bool outOfTime() const;

    int m_Layout;
    std::unique_ptr<LevelFile> m_File; ///< the level file searched, or none for a layout
    std::function<void(const SearchProgress&)> m_Show;
    ForkPool::Clock::time_point m_Start;
    ForkPool::Clock::time_point m_Until = ForkPool::Clock::time_point::max();
    SearchSettings m_Settings;
    std::FILE* m_Progress;
    ForkPool m_Pool;
    std::mt19937 m_Random;
    SearchResult m_Result;
};

} // namespace Solver
