/*
 * Tests how the title picks a level from the best scores. firstLevelNotWon gives the starting
 * level, titleHasChoice says whether there is anything to choose, and neighbourChoice steps right
 * or left among the choosable levels: the won ones and the first unwon one. In the order of steps,
 * level 0 comes after 10. The second test checks that chooseTitleLevel and titleLevel agree with
 * the layout the game builds.
 */
#include "game/LevelChoice.h"

#include "game/BestScores.h"
#include "game/GameState.h"
#include "game/LevelSolutions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(LevelChoice, ContinuesAtTheFirstUnwonLevelAndMovesAmongTheChoosable) {
    struct Case {
        const char* what;
        std::vector<int> won;
        int first;                 // where the title starts
        std::vector<int> forwards; // the levels right steps through from level 1
    } cases[] = {
        {"nothing won: as before, level 1 only", {}, 1, {1}},
        {"1 to 7 won", {1, 2, 3, 4, 5, 6, 7}, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"a gap", {1, 2, 5}, 3, {1, 2, 3, 5}},
        {"level 0 comes last", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}},
        {"all won: back to the first",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         1,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}},
    };
    for (const Case& c : cases) {
        // Every slot starts as s_NoBestScore, meaning not won; a won level gets a score of 4.
        std::int32_t scores[s_BestScoreCount];
        std::fill(std::begin(scores), std::end(scores), s_NoBestScore);
        for (int level : c.won)
            scores[level] = 4;
        EXPECT_EQ(firstLevelNotWon(scores), c.first) << c.what;
        EXPECT_EQ(titleHasChoice(scores), !c.won.empty()) << c.what;
        std::vector<int> seen = {1};
        // neighbourChoice returns the level it was given when no step is left, which ends the
        // walk.
        for (int level = 1, next; (next = neighbourChoice(scores, level, +1)) != level; level = next)
            seen.push_back(next);
        EXPECT_EQ(seen, c.forwards) << c.what;
        // The walk back from the last level, reversed, must give the same list, so the steps in
        // each direction match.
        std::vector<int> back = {seen.back()};
        for (int level = seen.back(), next; (next = neighbourChoice(scores, level, -1)) != level;
             level = next)
            back.push_back(next);
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, c.forwards) << c.what << " (backwards)";
    }
}

TEST(LevelChoice, TheChosenLevelIsTheOneTheBuildShows) {
    for (int level = 0; level < s_LevelCount; ++level) {
        // chooseTitleLevel writes levelCounter, and titleLevel reads the choice back from it.
        chooseTitleLevel(level);
        EXPECT_EQ(levelCounter, layoutOfLevel(level));
        EXPECT_EQ(titleLevel(), level);
    }
    // levelCounter is a global, so it is set back to 0 for the tests that follow.
    levelCounter = 0;
}

} // namespace
