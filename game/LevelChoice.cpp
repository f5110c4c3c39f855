/*
 * Maps the level numbers the player sees to their places in playing order and decides which levels
 * the title may offer. Custom levels keep their numbers from s_LevelCount on. The choice is stored
 * in customLevel and levelCounter.
 */
#include "game/LevelChoice.h"

#include "game/BestScores.h"
#include "game/CustomLevels.h"
#include "game/GameState.h"

namespace {

/// Position of a level in playing order: level 1 first, level 0 last, then the custom levels.
int playingIndex(int level) {
    // Level 1 gives (1 + 10) % 11 = 0 and level 0 gives 10. levelAt undoes it, so levelAt(0) is
    // level 1.
    return level >= s_LevelCount ? level : (level + s_LevelCount - 1) % s_LevelCount;
}

int levelAt(int index) {
    return index >= s_LevelCount ? index : (index + 1) % s_LevelCount;
}

// Every custom level can be chosen; a built-in one only once it is won or when it is the next to
// win.
bool choosable(const std::int32_t* scores, int level) {
    return level >= s_LevelCount || levelWon(scores, level) || level == firstLevelNotWon(scores);
}

} // namespace

int levelOfLayout(int layout) {
    return levelAt(layout);
}

bool levelWon(const std::int32_t* scores, int level) {
    return level >= 0 && level < s_LevelCount && scores[level] != s_NoBestScore;
}

int firstLevelNotWon(const std::int32_t* scores) {
    for (int index = 0; index < s_LevelCount; ++index)
        if (!levelWon(scores, levelAt(index)))
            return levelAt(index);
    return levelAt(0);
}

// The walk starts at the level's own index and skips what cannot be chosen. Leaving the range
// returns `level`, so step -1 from level 1 (index 0) gives level 1.
int neighbourChoice(const std::int32_t* scores, int level, int step, int customs) {
    for (int index = playingIndex(level) + step; index >= 0 && index < s_LevelCount + customs; index += step)
        if (choosable(scores, levelAt(index)))
            return levelAt(index);
    return level;
}

bool titleHasChoice(const std::int32_t* scores, int customs) {
    if (customs > 0)
        return true;
    for (int level = 0; level < s_LevelCount; ++level)
        if (levelWon(scores, level))
            return true;
    return false;
}

int titleLevel() {
    return playingCustomLevel() ? s_LevelCount + customLevel : levelOfLayout(levelCounter);
}

void chooseTitleLevel(int level) {
    if (level >= s_LevelCount) {
        customLevel = level - s_LevelCount;
        return;
    }
    // Choosing a built-in level always drops any custom choice.
    customLevel = s_NoCustomLevel;
    // The layout of level L is the one before it in playing order.
    levelCounter = playingIndex(level);
}
