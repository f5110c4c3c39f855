#pragma once

#include <cstdint>

// The title's level choice: space starts the level shown, by default the first level the
// player has not won yet, so that a new start continues where the last one left off; the left
// and right arrow keys move the choice among the won levels and that first unwon one, then on
// to the player's own levels, which can all be chosen. Levels are the numbers the player sees
// (1 to 10, then 0, in the order the game plays them); custom level i is s_LevelCount + i.

/// Levels in playing order.
constexpr int s_LevelCount = 11;

/// The level a layout is shown as once built (layout 10 is level 0).
int levelOfLayout(int layout);

/// Whether `scores` (the best scores, by level) hold a score for `level`.
bool levelWon(const std::int32_t* scores, int level);

/// The first level in playing order without a best score; level 1 when every level has one.
int firstLevelNotWon(const std::int32_t* scores);

/// The level next to `level` in playing order among those that can be chosen (the won levels
/// and the first one not won, then the `customs` custom levels), `step` +1 forwards or -1
/// backwards; `level` itself at either end.
int neighbourChoice(const std::int32_t* scores, int level, int step, int customs = 0);

/// Whether the title has a choice to show: some level has been won, or there are custom levels.
bool titleHasChoice(const std::int32_t* scores, int customs = 0);

/// The level space starts from the title (reads customLevel, else levelCounter, the next
/// layout to build).
int titleLevel();

/// Makes space start `level` from the title (sets customLevel for a custom one, else
/// levelCounter to its layout and no custom level).
void chooseTitleLevel(int level);
