#pragma once

#include <cstdint>

// The title's level choice: space starts the level shown, by default the first level the
// player has not won yet, so that a new start continues where the last one left off; the left
// and right arrow keys move the choice among the won levels and that first unwon one. Levels
// are the numbers the player sees (1 to 10, then 0, in the order the game plays them).

/// Levels in playing order.
constexpr int s_LevelCount = 11;

/// The level a layout is shown as once built (layout 10 is level 0).
int levelOfLayout(int layout);

/// Whether `scores` (the best scores, by level) hold a score for `level`.
bool levelWon(const std::int32_t* scores, int level);

/// The first level in playing order without a best score; level 1 when every level has one.
int firstLevelNotWon(const std::int32_t* scores);

/// The level next to `level` in playing order among those that can be chosen (the won levels
/// and the first one not won), `step` +1 forwards or -1 backwards; `level` itself at either end.
int neighbourChoice(const std::int32_t* scores, int level, int step);

/// Whether the title has a choice to show: some level has been won.
bool titleHasChoice(const std::int32_t* scores);

/// The level space starts from the title (reads levelCounter, the next layout to build).
int titleLevel();

/// Makes space start `level` from the title (sets levelCounter to its layout).
void chooseTitleLevel(int level);
