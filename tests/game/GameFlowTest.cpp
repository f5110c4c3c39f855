/*
 * Tests level completion and frame counting. levelCompleteTest takes whether the level is down and
 * a log file. While playing and down, it switches to GameLevelComplete, plays Win and logs the
 * count, a BEST line, the bone breakers and any par. It also updates bestScores for levelCounter.
 * levelIsDown looks only at target boxes, and countFrame keeps framesPerSecond over windows of
 * just over a second.
 */
#include "game/GameFlow.h"
#include "game/GameCore.h"

#include "CapturedLog.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "SoundRecorder.h"
#include "game/CustomLevels.h"
#include "game/GameState.h"
#include "game/OverlayState.h"
#include "game/Pars.h"
#include "game/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Quarn::Math::Vector2f;
using Quarn::Math::Vector3f;

class LevelComplete : public ::testing::Test {
protected:
    // Physics starts before any scene box is added. Pars are all set to s_NoPar so no par line
    // appears unless a test sets one.
    void SetUp() override {
        Quarn::ODEHelpers::physicsInit(worldGravity);
        crateCount = 0;
        clearBestScores();
        gameState = GamePlaying;
        levelCounter = 3;
        guysThrown = 0;
        boneBreakers = 0;
        newBestScore = false;
        std::fill(std::begin(levelPars), std::end(levelPars), s_NoPar);
    }
    void TearDown() override {
        clearScene();
        Quarn::ODEHelpers::physicsTerminate();
    }
    /// Finishes the current level with the given counts and returns what was logged.
    std::string win(int thrown, int breakers) {
        // Play is restored on every call, because a win leaves the game in GameLevelComplete.
        gameState = GamePlaying;
        guysThrown = thrown;
        boneBreakers = breakers;
        QuarnTest::CapturedLog log;
        levelCompleteTest(true, log.file());
        return log.text();
    }
    static void moveBox(int i, float z) {
        const dReal* p = dBodyGetPosition(crateBodies[i]);
        dBodySetPosition(crateBodies[i], p[0], p[1], z);
    }
    QuarnTest::SoundRecorder sounds;
};

// The best score starts as s_NoBestScore, so the first win of any count is a best.
TEST_F(LevelComplete, FirstWinIsAlwaysABestScore) {
    EXPECT_EQ(win(7, 2), "**** Well done! (press space to continue) ****\n"
                         "It took 7 poor guys.\n"
                         "     ! BEST score !\n"
                         "Number of bone breaker: 2\n");
    EXPECT_EQ(gameState, GameLevelComplete);
    EXPECT_TRUE(newBestScore);
    EXPECT_EQ(bestScores[3], 7);
    EXPECT_EQ(sounds.played(), std::vector<GameSound>{GameSound::Win});
}

TEST_F(LevelComplete, ParLineFollowsTheDocumentedLinesWhenTheLevelHasOne) {
    // The par line comes last and appears on every win. The second win below, 8 after 7, is no
    // best, so its BEST line is missing.
    levelPars[3] = 5;
    EXPECT_EQ(win(7, 2), "**** Well done! (press space to continue) ****\n"
                         "It took 7 poor guys.\n"
                         "     ! BEST score !\n"
                         "Number of bone breaker: 2\n"
                         "Par for this level: 5\n");
    EXPECT_EQ(win(8, 0), "**** Well done! (press space to continue) ****\n"
                         "It took 8 poor guys.\n"
                         "Number of bone breaker: 0\n"
                         "Par for this level: 5\n");
    levelPars[3] = s_NoPar;
}

// playOnlyLevel takes its par from the file's solution line, or none without one.
// clearCustomLevels returns to the built-in par.
TEST_F(LevelComplete, ALevelFileShowsItsOwnParOrNone) {
    // The built-in level's par must not show for a level of the player's own.
    levelPars[3] = 5;
    const struct {
        const char* solution;
        const char* parLine;
        std::int32_t par;
    } cases[] = {
        {"solution seed 7 par 2\n  throw 10 500 600\n  throw 20 510 610\n", "Par for this level: 2\n", 2},
        {"", "", s_NoPar},
    };
    for (const auto& c : cases) {
        playOnlyLevel(LevelFile::parse("mine.txt", std::string("title Mine\npillar 0 3 4\n") + c.solution));
        const std::string text = win(3, 0);
        // Only the tail from the bone-breaker line on is compared, since the lines above depend on
        // the best score.
        EXPECT_EQ(text.substr(text.find("Number")), std::string("Number of bone breaker: 0\n") + c.parLine);
        EXPECT_EQ(currentOverlayState().par, c.par) << c.solution;
    }
    clearCustomLevels();
    EXPECT_EQ(currentOverlayState().par, 5) << "the built-in level's par again";
    levelPars[3] = s_NoPar;
}

TEST_F(LevelComplete, OnlyFewerFiguresImproveTheBest) {
    // Each run must use strictly fewer figures than the stored best. 7 sets it, 7 and 9 do not
    // improve it, and 4 and then 0 do.
    struct {
        int thrown;
        bool better;
        std::int32_t bestAfter;
    } runs[] = {{7, true, 7}, {7, false, 7}, {9, false, 7}, {4, true, 4}, {0, true, 0}};
    for (const auto& r : runs) {
        const std::string text = win(r.thrown, 0);
        EXPECT_EQ(newBestScore, r.better) << r.thrown;
        EXPECT_EQ(text.find("BEST") != std::string::npos, r.better) << text;
        EXPECT_EQ(bestScores[3], r.bestAfter);
    }
    // Wins on level 3 must leave every other level's best untouched.
    for (int i = 0; i < s_BestScoreCount; ++i) {
        if (i != 3) {
            EXPECT_EQ(bestScores[i], s_NoBestScore) << i;
        }
    }
}

TEST_F(LevelComplete, StoredScoresCompareUnsigned) {
    // Compared unsigned, -1 is the largest value, so 12 counts as fewer and replaces it.
    bestScores[3] = -1; // read from a damaged file: the largest unsigned value
    win(12, 0);
    EXPECT_TRUE(newBestScore);
    EXPECT_EQ(bestScores[3], 12);
}

TEST_F(LevelComplete, NothingHappensOutsidePlayOrWhileBoxesStand) {
    // For both non-playing values, neither the state nor the log changes; below, playing with a
    // level not down changes nothing either.
    for (int state : {-1, 1}) {
        gameState = state;
        guysThrown = 1;
        QuarnTest::CapturedLog log;
        levelCompleteTest(true, log.file());
        EXPECT_EQ(gameState, state);
        EXPECT_EQ(log.text(), "");
    }
    gameState = GamePlaying;
    QuarnTest::CapturedLog log;
    levelCompleteTest(false, log.file());
    EXPECT_EQ(gameState, GamePlaying);
    EXPECT_EQ(log.text(), "");
    EXPECT_TRUE(sounds.played().empty());
    EXPECT_EQ(bestScores[3], s_NoBestScore);
}

TEST_F(LevelComplete, DownMeansEveryTargetCentreAtMost1Point25) {
    // The supports (post 0 and legs 3, 4) stay standing throughout; only the target boxes are
    // moved.
    addTower(2, Vector2f(0, 3), 3); // post 0, crates 1 and 2
    addGate(Vector2f(-1, 5), 2, 3); // legs 3 and 4, beam 5
    addPillar(Vector2f(2, 4), 4);   // 6
    EXPECT_FALSE(levelIsDown());
    for (int i : {1, 2, 5, 6})
        moveBox(i, 1.25f);
    EXPECT_TRUE(levelIsDown()) << "supports standing tall do not count";
    moveBox(6, 1.26f);
    EXPECT_FALSE(levelIsDown());
}

TEST_F(LevelComplete, EmptySceneIsDown) {
    EXPECT_TRUE(levelIsDown());
}

// The window closes on the first frame more than 1000 ms after it began, and the frame that closes
// one starts the next.
TEST(FrameRate, FramesOverTheWindowPastOneSecond) {
    // 101 frames 10 ms apart fill the first window; the next frame closes it.
    std::int64_t t = 5000;
    for (int i = 0; i <= 100; ++i, t += 10)
        countFrame(t);
    countFrame(t);
    // The window began at 5000 and closes at 6010: 101 frames (5010 to 6010) over 1010 ms give
    // 100.
    EXPECT_FLOAT_EQ(framesPerSecond, 100.0f);
    // The next window began with that frame: 50 more at 20 ms reach exactly one second,
    // which does not close it yet.
    for (int i = 0; i < 50; ++i)
        countFrame(t += 20);
    EXPECT_FLOAT_EQ(framesPerSecond, 100.0f);
    countFrame(t + 1);
    // The window began at 6010: 50 frames plus the one at 7011 are 51 frames over 1001 ms.
    EXPECT_FLOAT_EQ(framesPerSecond, 51 * 1000.0f / 1001.0f);
}

} // namespace
