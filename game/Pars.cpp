/*
 * Keeps the par table, filled by loadPars and read through parOf, and picks the par for the level
 * in play: a custom level's comes from its own file's solution.
 */
#include "game/Pars.h"

#include "game/CustomLevels.h"
#include "game/GameState.h"
#include "game/LevelSolutions.h"

#include <algorithm>

std::int32_t levelPars[s_BestScoreCount];

std::int32_t parOf(int level) {
    if (level < 0 || level >= s_BestScoreCount)
        return s_NoPar;
    return levelPars[level];
}

std::int32_t playedLevelPar() {
    if (!playingCustomLevel())
        return parOf(levelCounter);
    const LevelSolution* solution = currentCustomLevel().file.solution();
    return solution != nullptr ? solution->par : s_NoPar;
}

ParsLoad loadPars(const std::string& path) {
    // The table is reset first, so levels the file does not name keep s_NoPar.
    std::fill(std::begin(levelPars), std::end(levelPars), s_NoPar);
    const SolutionsRead read = readLevelSolutions(path);
    ParsLoad result;
    if (read.outcome == SolutionsRead::Missing) {
        result.missing = true;
        result.message = "No level pars: " + path + " is missing";
    } else if (read.outcome == SolutionsRead::Damaged) {
        result.damaged = true;
        result.message = "The level pars are not shown, the file is damaged: " + read.error;
    }
    // Each level read stores its par under its level number; a later entry for the same level
    // overwrites an earlier one.
    for (const LevelSolution& level : read.levels)
        levelPars[level.level] = level.par;
    return result;
}
