#pragma once

#include "game/BestScores.h"

#include <cstdint>
#include <string>

// The par of every level: the fewest figures the level solver has won it with, read at
// start-up from the solutions file the build puts in data/. A level without a par shows none.

/// Par per level number; s_NoPar where none is known.
extern std::int32_t levelPars[s_BestScoreCount];
constexpr std::int32_t s_NoPar = 0;

/// The par of level, or s_NoPar (also for a level number out of range).
std::int32_t parOf(int level);

/// The par of the level being played: for a level of the player's own, the one its file gives,
/// else the built-in level's (levelCounter); s_NoPar when it has none.
std::int32_t playedLevelPar();

/// What reading the pars gave: for a missing or damaged file, the message for the player,
/// naming the file (and, when damaged, the line and what is wrong with it).
struct ParsLoad {
    bool missing = false;
    bool damaged = false;
    std::string message;
};

/// Forgets every par, then reads them from the solutions file at path. A missing or damaged
/// file leaves no pars at all.
ParsLoad loadPars(const std::string& path);
