/*
 * Tests how single key presses change the game: starting and restarting levels, toggles, muting,
 * help, title level choice and the calls made to the shell. The Keys fixture builds on FigureWorld
 * and swaps the shell callbacks for lambdas that record their names in s_ShellCalls, so a test can
 * compare the calls in order. Each test sets the shared game globals it needs, such as gameState,
 * levelCounter and bestScores, then sends keys through handleKey or handleRawKey and checks those
 * globals afterwards. TearDown restores a default ShellServices so the recording lambdas do not
 * reach later tests.
 */
#include "FigureWorld.h"

#include "game/GameFlow.h"
#include "game/Keys.h"
#include "game/LevelChoice.h"
#include "game/LevelSolutions.h"
#include "game/ShellServices.h"
#include "game/Sounds.h"

#include <string>
#include <vector>

namespace {

using QuarnTest::FigureWorld;

// Names of the shell callbacks in the order they fired; SetUp clears it, so each test starts from
// an empty record.
std::vector<std::string> s_ShellCalls;

class Keys : public FigureWorld {
protected:
    void SetUp() override {
        FigureWorld::SetUp();
        s_ShellCalls.clear();
        // Lambdas without captures can only reach globals, which is why the record is a
        // namespace-level vector.
        shellServices.setWalkMode = [](bool on) { s_ShellCalls.push_back(on ? "walk" : "orbit"); };
        shellServices.quit = [] { s_ShellCalls.push_back("quit"); };
    }
    void TearDown() override {
        // Put back a default-constructed ShellServices before the base teardown, so no later test
        // calls into this fixture's recorders.
        shellServices = ShellServices();
        FigureWorld::TearDown();
    }
};

// From the title the game starts on space, and it starts again only after a level is won; while a
// level is being played, space does nothing.
TEST_F(Keys, SpaceStartsALevelFromTheTitleAndAfterAWinOnly) {
    gameState = GameTitle;
    levelCounter = 0;
    // A tower is put up on the title scene first, so the crate count checked after the key shows
    // the first layout alone. Each tower of six crates counts seven boxes, so six towers give 42.
    addTower(6, Quarn::Math::Vector2f(0, 0), 1); // the title tower
    handleKey(' ');
    EXPECT_EQ(gameState, GamePlaying);
    EXPECT_EQ(levelCounter, 1);
    EXPECT_EQ(crateCount, 6 * 7) << "the first layout: six towers of six crates on posts";
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(newest().figureState, Character::s_Running);

    // A thrown figure sets guysThrown to 1 and adds a second figure. The space that follows must
    // leave both counts and the level as they were.
    throwFigure();
    handleKey(' ');
    EXPECT_EQ(levelCounter, 1) << "ignored while playing";
    EXPECT_EQ(guysThrown, 1);
    EXPECT_EQ(figures.size(), 2u);

    // The win is forced with counters that are not zero, to show that starting the next level
    // resets them and rebuilds the scene with one running figure.
    gameState = GameLevelComplete;
    boneBreakers = 2;
    handleKey(' ');
    EXPECT_EQ(gameState, GamePlaying);
    EXPECT_EQ(levelCounter, 2);
    EXPECT_EQ(guysThrown, 0);
    EXPECT_EQ(boneBreakers, 0);
    EXPECT_EQ(crateCount, 6 * 7);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(newest().figureState, Character::s_Running);
}

// 'b' flips the ragdoll boxes and a second 'b' flips them back, whatever they were at the start.
TEST_F(Keys, ShellKeysAndToggles) {
    const bool boxes = showRagdollBoxes;
    handleKey('b');
    EXPECT_NE(showRagdollBoxes, boxes);
    handleKey('b');
    EXPECT_EQ(showRagdollBoxes, boxes);

    // With cameraModeToggle set, the first 'e' asks for walk mode and the second for orbit. 'q'
    // asks for quit; 'x' and 'Q' call nothing.
    cameraModeToggle = true;
    handleKey('e');
    handleKey('e');
    handleKey('q');
    handleKey('x');
    handleKey('Q'); // keys arrive lower-case; others do nothing
    EXPECT_EQ(s_ShellCalls, (std::vector<std::string>{"walk", "orbit", "quit"}));
    // The shell keys leave the game playing and add no figure.
    EXPECT_EQ(gameState, GamePlaying);
    EXPECT_TRUE(figures.empty());
}

} // namespace

namespace {

std::vector<std::string> s_PlayerCalls;

// Has the sound player's signature; a null sound means a stop request, and anything else counts as
// a play.
void recordPlayer(const void* sound, std::size_t, std::uint32_t) {
    s_PlayerCalls.push_back(sound == nullptr ? "stop" : "play");
}

} // namespace

TEST_F(Keys, RRestartsTheLevelBeingPlayedWithItsCountersBack) {
    gameState = GameTitle;
    // levelCounter is given the value the title holds for level 4, so the space below starts level
    // 4.
    levelCounter = layoutOfLevel(4);
    handleKey(' ');
    ASSERT_EQ(levelCounter, 4);
    const int boxes = crateCount;
    throwFigure();
    throwFigure();
    boneBreakers = 1;
    // Captures stderr so the restart notice can be compared word for word.
    testing::internal::CaptureStderr();
    handleKey('r');
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Level 4 restarted\n");
    EXPECT_EQ(gameState, GamePlaying);
    EXPECT_EQ(levelCounter, 4) << "the same level";
    EXPECT_EQ(crateCount, boxes) << "its layout built anew";
    EXPECT_EQ(guysThrown, 0);
    EXPECT_EQ(boneBreakers, 0);
    ASSERT_EQ(figures.size(), 1u) << "the thrown figures are gone";
    EXPECT_EQ(newest().figureState, Character::s_Running);

    // Outside play, 'r' changes nothing: guysThrown keeps the 3 set here, and the crate count
    // stays as it was.
    for (int phase : {GameTitle, GameLevelComplete}) {
        gameState = phase;
        guysThrown = 3;
        handleKey('r');
        EXPECT_EQ(guysThrown, 3) << "only while playing";
        EXPECT_EQ(crateCount, boxes);
    }
}

TEST_F(Keys, MMutesEverySoundAndStopsTheOnePlayingThenUnmutes) {
    // The recorder is installed and the list cleared before the first key, so only the calls
    // caused by the keys below are counted.
    setSoundPlayer(&recordPlayer);
    s_PlayerCalls.clear();
    // Muting must stop the sound already playing, which records one "stop", and it raises a notice
    // with an end time later than zero.
    handleKey('m');
    EXPECT_TRUE(soundMuted());
    EXPECT_EQ(notice, OverlayNotice::SoundOff);
    EXPECT_GT(noticeUntil, 0);
    // While muted, neither the named sound nor the file path reaches the player.
    playSound(GameSound::Throw);
    playSoundFile("data/sounds/silence.wav");
    EXPECT_EQ(s_PlayerCalls, std::vector<std::string>{"stop"}) << "nothing plays while muted";
    handleKey('m');
    EXPECT_FALSE(soundMuted());
    EXPECT_EQ(notice, OverlayNotice::SoundOn);
    playSound(GameSound::Throw);
    EXPECT_EQ(s_PlayerCalls, (std::vector<std::string>{"stop", "play"}));
}

// 'h' shows the help and F1 hides it again, so each phase ends with the help hidden for the next
// round.
TEST_F(Keys, HAndF1ToggleTheHelpInEveryPhase) {
    for (int phase : {GameTitle, GamePlaying, GameLevelComplete}) {
        gameState = phase;
        handleKey('h');
        EXPECT_TRUE(helpShown) << phase;
        handleRawKey(RawKeyF1);
        EXPECT_FALSE(helpShown) << phase;
    }
}

TEST_F(Keys, ArrowsChooseTheTitleLevelAmongTheWonAndTheFirstUnwon) {
    // Levels 1, 2, 3 and 7 are won, so the first unwon level is 4. The choosable levels are the
    // won ones plus 4.
    gameState = GameTitle;
    for (int level : {1, 2, 3, 7})
        bestScores[level] = 5;
    chooseTitleLevel(firstLevelNotWon(bestScores));
    EXPECT_EQ(titleLevel(), 4);
    handleRawKey(RawKeyRight);
    EXPECT_EQ(titleLevel(), 7) << "level 7 was won, 5 and 6 were not";
    handleRawKey(RawKeyRight);
    EXPECT_EQ(titleLevel(), 7) << "nothing further can be chosen";
    // Left steps 4, 3, 2, 1 and then stays at 1, the lowest choice.
    for (int expected : {4, 3, 2, 1, 1}) {
        handleRawKey(RawKeyLeft);
        EXPECT_EQ(titleLevel(), expected);
    }
    handleKey(' ');
    EXPECT_EQ(levelCounter, 1) << "space starts the level chosen";
    // Once playing, the arrows no longer move the level.
    handleRawKey(RawKeyRight);
    EXPECT_EQ(levelCounter, 1) << "no choice while playing";
}
