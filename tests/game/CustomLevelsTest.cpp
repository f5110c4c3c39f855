/*
 * Tests the player's own level files and playing them. It covers where the levels folder lies,
 * which files in it load, how a single command-line level is refused or taken, and how a relative
 * level path is resolved. A FigureWorld fixture with real physics then plays them: the title's
 * choice over built-in and custom levels, scores held in customLevels and saved by content hash
 * away from bestScores, and the space and r keys. The tests share global state such as
 * customLevels, customLevel, customLevelsOnly and gameState, so each fixture clears the custom
 * levels in TearDown.
 */
#include "game/CustomLevels.h"

#include "CapturedLog.h"
#include "FigureWorld.h"
#include "ScratchDir.h"
#include "System/Fatal.h"
#include "game/BestScores.h"
#include "game/CustomScores.h"
#include "game/GameFlow.h"
#include "game/Keys.h"
#include "game/LevelChoice.h"
#include "game/OverlayState.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using QuarnTest::FigureWorld;

// Three pillars give three crates. The gate's file starts with a # line, and its gate is built as
// three crates.
const char* const s_Pillars = "title Three pillars\npillar -1 4 4\npillar 0 4 4\npillar 1 4 4\n";
const char* const s_Gate = "# a wide one\ntitle Low gate\ngate -3 3.5 6 1.5\n";

// The folder argument is used only when it is an absolute path, adding /tumblewreck/levels.
// Otherwise the home argument's .local/share is used, and an unset or relative home gives no
// folder. The scores file is named .level-scores, in the folder of the given scores file.
TEST(CustomLevelFolder, IsBelowTheUsersDataFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/data", "/home/p", "/data/tumblewreck/levels"},
        {nullptr, "/home/p", "/home/p/.local/share/tumblewreck/levels"},
        {"relative", "/home/p", "/home/p/.local/share/tumblewreck/levels"},
        {"", "/home/p", "/home/p/.local/share/tumblewreck/levels"},
        {nullptr, nullptr, ""},
        {nullptr, "home", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(customLevelFolder(c.xdg, c.home), c.folder) << (c.xdg ? c.xdg : "unset");
    EXPECT_EQ(customScoresFileBeside(".scores"), ".level-scores");
    EXPECT_EQ(customScoresFileBeside("/home/p/.local/share/tumblewreck/.scores"),
              "/home/p/.local/share/tumblewreck/.level-scores");
}

class CustomLevelFiles : public ::testing::Test {
protected:
    void TearDown() override { clearCustomLevels(); }
    void write(const char* name, const std::string& text) { std::ofstream(m_Dir.file(name)) << text; }
    QuarnTest::ScratchDir m_Dir;
};

// Only regular .txt files without a leading dot that parse cleanly are kept, in file-name order,
// so a-pillars comes before b-gate. A broken file is logged with its line and left out. Loading
// chooses nothing and does not restrict play to custom levels.
TEST_F(CustomLevelFiles, TheFolderGivesItsGoodLevelFilesByName) {
    write("b-gate.txt", s_Gate);
    write("a-pillars.txt", s_Pillars);
    write("c-broken.txt", "title Broken\ntower 6 0 3\n");
    write("notes.md", "title Not a level\npillar 0 4 4\n");
    write(".hidden.txt", s_Pillars);
    write("d-backup.txt~", s_Pillars);
    ASSERT_EQ(mkdir(m_Dir.file("e-folder.txt").c_str(), 0700), 0);
    QuarnTest::CapturedLog log;
    // A file name of "" gives the scratch folder's own path.
    loadCustomLevels(m_Dir.file(""), log.file());
    ASSERT_EQ(customLevels.size(), 2u);
    EXPECT_EQ(customLevels[0].file.title(), "Three pillars");
    EXPECT_EQ(customLevels[1].file.title(), "Low gate");
    EXPECT_EQ(customLevels[0].best, s_NoBestScore);
    EXPECT_EQ(customLevel, s_NoCustomLevel) << "the built-in cycle plays until one is chosen";
    EXPECT_FALSE(customLevelsOnly);
    const std::string broken = m_Dir.file("c-broken.txt");
    EXPECT_EQ(log.text(), broken + ":2: tower takes 4 values (n x y h), this line has 3\n" + broken +
                              " is left out of the levels\n");

    QuarnTest::CapturedLog none;
    // A missing folder gives no levels and no log line.
    loadCustomLevels(m_Dir.file("missing"), none.file());
    EXPECT_TRUE(customLevels.empty());
    EXPECT_EQ(none.text(), "");
}

// A bad single level is fatal, and the message lists every problem with its file and line, not
// only the first. No level is kept. A missing file and a -level with no file are fatal too. A good
// file becomes the only level, chosen and played alone.
TEST_F(CustomLevelFiles, OneLevelToPlayMustBeGood) {
    write("bad.txt", "title Bad\npillar 0 1 4\ntower 6 0 3 1\npillar 0.2 3 4\n");
    try {
        playOnlyLevel(m_Dir.file("bad.txt"));
        FAIL() << "a bad level must not be played";
    } catch (const Quarn::Errors::Fatal& e) {
        const std::string bad = m_Dir.file("bad.txt");
        EXPECT_EQ(std::string(e.message()), "The level cannot be played:\n" + bad +
                                                ":2: y must be a number from 2 to 7, not 1\n" + bad +
                                                ":4: this pillar would start inside the tower of line 3");
    }
    EXPECT_TRUE(customLevels.empty());
    EXPECT_THROW(playOnlyLevel(m_Dir.file("none.txt")), Quarn::Errors::Fatal);
    try {
        takeCustomLevels(true, "", stderr);
        FAIL() << "-level without a file";
    } catch (const Quarn::Errors::Fatal& e) {
        EXPECT_STREQ(e.message(), "-level needs the level file to play: tumblewreck -level FILE");
    }

    write("good.txt", s_Gate);
    takeCustomLevels(true, m_Dir.file("good.txt"), stderr);
    ASSERT_EQ(customLevels.size(), 1u);
    EXPECT_TRUE(customLevelsOnly);
    EXPECT_EQ(customLevel, 0);
}

TEST_F(CustomLevelFiles, TheLevelFileOfTheCommandLineIsNamedFromTheWorkingFolder) {
    const std::string here = levelFileFromHere("mine/level.txt");
    EXPECT_EQ(here.front(), '/');
    // The suffix is 15 characters long, the length of "/mine/level.txt".
    EXPECT_EQ(here.substr(here.size() - 15), "/mine/level.txt") << here;
    EXPECT_EQ(levelFileFromHere("/abs/level.txt"), "/abs/level.txt");
    EXPECT_EQ(levelFileFromHere(""), "") << "no file named stays no file";
}

/// Custom levels played in the game, with its real physics: the title's choice, the build, the
/// level-complete test, the scores and the keys.
class CustomLevelPlay : public FigureWorld {
protected:
    // 1.txt sorts first, so customLevels[0] is the pillars and customLevels[1] is the gate.
    void SetUp() override {
        FigureWorld::SetUp();
        std::ofstream(m_Levels.file("1.txt")) << s_Pillars;
        std::ofstream(m_Levels.file("2.txt")) << s_Gate;
        QuarnTest::CapturedLog log;
        loadCustomLevels(m_Levels.file(""), log.file());
        ASSERT_EQ(customLevels.size(), 2u) << log.text();
        gameState = GameTitle;
        levelCounter = 0;
    }
    void TearDown() override {
        clearCustomLevels();
        FigureWorld::TearDown();
    }

    /// Plays the chosen level to its end as if every target had been knocked down with
    /// `figures` figures.
    static void winWith(int figures, std::FILE* log) {
        // guysThrown is the score that the completion test records.
        guysThrown = figures;
        levelCompleteTest(true, log);
    }

    QuarnTest::ScratchDir m_Levels;
};

// With built-in levels 1 and 2 won, the first unwon level is 3. Moving right from there jumps to
// s_LevelCount, the title number of custom level 0, then to s_LevelCount + 1, and stops at the
// last one. Moving left returns through 3, 2 and 1 and stops at 1.
TEST_F(CustomLevelPlay, FollowLevelZeroInTheTitlesChoice) {
    for (int level : {1, 2})
        bestScores[level] = 5;
    chooseTitleLevel(firstLevelNotWon(bestScores));
    EXPECT_EQ(titleLevel(), 3);
    std::vector<int> seen = {titleLevel()};
    for (int i = 0; i < 5; ++i) {
        handleRawKey(RawKeyRight);
        seen.push_back(titleLevel());
    }
    EXPECT_EQ(seen, (std::vector<int>{3, s_LevelCount, s_LevelCount + 1, s_LevelCount + 1, s_LevelCount + 1,
                                      s_LevelCount + 1}))
        << "after the first unwon level come the custom ones, every one of them";
    EXPECT_EQ(currentOverlayState().titleLevel, s_LevelCount + 1);
    EXPECT_STREQ(currentOverlayState().levelName, "Low gate");
    for (int expected : {s_LevelCount, 3, 2, 1, 1}) {
        handleRawKey(RawKeyLeft);
        EXPECT_EQ(titleLevel(), expected);
    }
    EXPECT_EQ(customLevel, s_NoCustomLevel);
    EXPECT_STREQ(currentOverlayState().levelName, "") << "a built-in level is shown by its number";
    EXPECT_EQ(currentOverlayState().titleLevel, 1);
    EXPECT_EQ(levelCounter, 0) << "level 1 is the first layout, as before";

    bestScores[1] = bestScores[2] = s_NoBestScore;
    // Even with nothing won, custom levels give the title a choice, and stepping right from level
    // 1 goes straight to the first of them.
    EXPECT_TRUE(titleHasChoice(bestScores, 2)) << "nothing won, yet the custom levels are there to choose";
    EXPECT_EQ(neighbourChoice(bestScores, 1, +1, 2), s_LevelCount);
}

TEST_F(CustomLevelPlay, KeepTheirScoresApartFromTheBuiltInOnes) {
    std::int32_t before[s_BestScoreCount];
    bestScores[1] = 7;
    // This keeps a copy of the built-in scores to prove that a custom win leaves them untouched.
    std::copy(std::begin(bestScores), std::end(bestScores), std::begin(before));
    chooseTitleLevel(s_LevelCount + 1);
    handleKey(' ');
    EXPECT_EQ(gameState, GamePlaying);
    EXPECT_EQ(crateCount, 3) << "the gate of the level file";
    EXPECT_EQ(levelCounter, 0) << "the built-in cycle stays where it was";
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_FALSE(levelIsDown()) << "its beam lies above the height that counts as down";

    QuarnTest::CapturedLog log;
    winWith(4, log.file());
    EXPECT_EQ(gameState, GameLevelComplete);
    EXPECT_TRUE(newBestScore);
    EXPECT_EQ(customLevels[1].best, 4);
    EXPECT_TRUE(std::equal(std::begin(bestScores), std::end(bestScores), std::begin(before)))
        << "not one of the built-in levels' sixteen entries changes";
    EXPECT_EQ(log.text(), "**** Well done! (press space to continue) ****\nIt took 4 poor guys.\n"
                          "     ! BEST score !\nNumber of bone breaker: 0\n");
    const OverlayState shown = currentOverlayState();
    EXPECT_STREQ(shown.levelName, "Low gate");
    EXPECT_EQ(shown.bestScore, 4);
    EXPECT_EQ(shown.par, 0) << "no par line for a level of the player's own";

    // Scores live under the level's content: a second run reads them back.
    const std::string scores = m_Levels.file(".level-scores");
    readCustomScores(scores, log.file());
    customLevels[1].best = 4;
    keepCustomScores(log.file());
    const std::uint64_t hash = customLevels[1].file.contentHash();
    loadCustomLevels(m_Levels.file(""), log.file());
    readCustomScores(scores, log.file());
    EXPECT_EQ(customLevels[1].best, 4);
    EXPECT_EQ(customLevels[0].best, s_NoBestScore);
    EXPECT_EQ(CustomScores::load(scores, log.file()).best(hash), 4);
}

// The r key clears the thrown count and rebuilds the same level. After a win, space moves to the
// next custom level and wraps from the last one to the first, while the built-in counter stays at
// 0.
TEST_F(CustomLevelPlay, SpaceGoesOnWithTheNextAndRRestartsTheSame) {
    chooseTitleLevel(s_LevelCount);
    handleKey(' ');
    EXPECT_EQ(crateCount, 3) << "three pillars";
    throwFigure();
    handleKey('r');
    EXPECT_EQ(guysThrown, 0);
    EXPECT_EQ(crateCount, 3) << "the same level again";
    EXPECT_EQ(titleLevel(), s_LevelCount);

    QuarnTest::CapturedLog log;
    winWith(2, log.file());
    handleKey(' ');
    EXPECT_EQ(titleLevel(), s_LevelCount + 1) << "the next custom level";
    EXPECT_EQ(crateCount, 3);
    EXPECT_EQ(crateKinds[2], CrateBeam);
    winWith(3, log.file());
    handleKey(' ');
    EXPECT_EQ(titleLevel(), s_LevelCount) << "after the last, the first again";
    EXPECT_EQ(levelCounter, 0);
    EXPECT_EQ(customLevels[0].best, 2);
    EXPECT_EQ(customLevels[1].best, 3);
}

// Taking one file from the command line leaves a single level, so the arrow keys cannot move and
// the overlay shows no choice. After a win, space plays that same level again.
TEST_F(CustomLevelPlay, OneLevelFromTheCommandLineOffersNoChoice) {
    takeCustomLevels(true, m_Levels.file("2.txt"), stderr);
    chooseTitleLevel(s_LevelCount);
    bestScores[1] = 5;
    handleRawKey(RawKeyLeft);
    handleRawKey(RawKeyRight);
    EXPECT_EQ(titleLevel(), s_LevelCount);
    const OverlayState shown = currentOverlayState();
    EXPECT_EQ(shown.titleLevel, -1) << "no choice to show";
    EXPECT_STREQ(shown.levelName, "Low gate") << "but the level's title";
    handleKey(' ');
    QuarnTest::CapturedLog log;
    winWith(1, log.file());
    handleKey(' ');
    EXPECT_EQ(titleLevel(), s_LevelCount) << "space plays it again";
    EXPECT_EQ(gameState, GamePlaying);
}

} // namespace
