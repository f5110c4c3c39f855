#include "FigureWorld.h"

#include "game/GameFlow.h"
#include "game/Keys.h"
#include "game/ShellServices.h"

namespace {

using QuarnTest::FigureWorld;

std::vector<std::string> s_ShellCalls;

class Keys : public FigureWorld {
protected:
    void SetUp() override {
        FigureWorld::SetUp();
        s_ShellCalls.clear();
        shellServices.setWalkMode = [](bool on) { s_ShellCalls.push_back(on ? "walk" : "orbit"); };
        shellServices.quit = [] { s_ShellCalls.push_back("quit"); };
    }
    void TearDown() override {
        shellServices = ShellServices();
        FigureWorld::TearDown();
    }
};

TEST_F(Keys, SpaceStartsALevelFromTheTitleAndAfterAWinOnly) {
    gameState = GameTitle;
    levelCounter = 0;
    addTower(6, Quarn::Math::Vector2f(0, 0), 1); // the title tower
    handleKey(' ');
    EXPECT_EQ(gameState, GamePlaying);
    EXPECT_EQ(levelCounter, 1);
    EXPECT_EQ(crateCount, 6 * 7) << "the first layout: six towers of six crates on posts";
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(newest().figureState, Character::s_Running);

    throwFigure();
    handleKey(' ');
    EXPECT_EQ(levelCounter, 1) << "ignored while playing";
    EXPECT_EQ(guysThrown, 1);
    EXPECT_EQ(figures.size(), 2u);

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

TEST_F(Keys, ShellKeysAndToggles) {
    const bool boxes = showRagdollBoxes;
    handleKey('b');
    EXPECT_NE(showRagdollBoxes, boxes);
    handleKey('b');
    EXPECT_EQ(showRagdollBoxes, boxes);

    cameraModeToggle = true;
    handleKey('e');
    handleKey('e');
    handleKey('q');
    handleKey('x');
    handleKey('Q'); // keys arrive lower-case; others do nothing
    EXPECT_EQ(s_ShellCalls, (std::vector<std::string>{"walk", "orbit", "quit"}));
    EXPECT_EQ(gameState, GamePlaying);
    EXPECT_TRUE(figures.empty());
}

} // namespace
