#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The level solutions: for every level, the fewest figures the level solver needed to win it
// (its par) and the throws that did it, kept in one small text file (pars.txt). The game
// shows the pars; the replay test plays the throws on the headless game.
//
//   # comment lines and blank lines are skipped
//   level <shown number> layout <layout> seed <seed> par <figures>
//     throw <frames> <x> <y>          (exactly <figures> lines follow each level line)
//
// A throw keeps the cursor at window pixel (x, y) of a 1024 x 768 window for <frames> frames
// of the fixed pace, then clicks. The seed starts both random generators of the game (the
// C library's, which picks the runner's side, and the physics library's, which turns the
// crates) just before the level is built.

/// Window the throws are aimed in.
constexpr int s_SolutionWidth = 1024;
constexpr int s_SolutionHeight = 768;
/// Levels a file can describe (shown numbers 0 to 10).
constexpr int s_SolutionLevels = 11;

/// One click: the cursor's window pixel and the frames it rests there before the click.
struct SolutionThrow {
    int frames = 1;
    int x = 0;
    int y = 0;
};

/// A level won: its shown number, the layout built for it, the seed, the par and its throws.
struct LevelSolution {
    int level = 0;
    int layout = 0;
    std::uint32_t seed = 1;
    int par = 0;
    std::vector<SolutionThrow> throws;
    std::string note; ///< how it was found: the comment line right above the level line
};

/// The layout built for a shown level number (the build advances the counter by one).
int layoutOfLevel(int level);

/// What reading a solutions file gave.
struct SolutionsRead {
    enum Outcome { Read, Missing, Damaged };
    Outcome outcome = Missing;
    std::string error; ///< for Damaged: "<path> line <n>: <what is wrong>"
    std::vector<LevelSolution> levels;
};

/// Reads and checks the whole file at path: every line well formed, each level at most once
/// and with the layout it is built from, a par of at least one and exactly par throws inside
/// the window. A damaged file gives no levels at all.
SolutionsRead readLevelSolutions(const std::string& path);

/// The file text: header (each line written as a comment), then the levels in the order given,
/// each after its note.
std::string formatLevelSolutions(const std::string& header, const std::vector<LevelSolution>& levels);
