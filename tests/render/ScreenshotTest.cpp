#include "render/GameScene.h"

#include "game/Character.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/Pars.h"
#include "game/Scene.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace Quarn;
using Quarn::Math::Vector3f;

namespace {

const float s_Pi = 3.14159265f;

bool fileExists(const char* path) {
    return std::ifstream(path).good();
}

// Pixels that differ between two frames, inside a rectangle given in window fractions from
// the lower left (the whole frame by default).
int pixelsDiffering(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, unsigned w,
                    unsigned h, float x0 = 0, float y0 = 0, float x1 = 1, float y1 = 1) {
    int count = 0;
    for (unsigned y = static_cast<unsigned>((1 - y1) * h); y < static_cast<unsigned>((1 - y0) * h); ++y)
        for (unsigned x = static_cast<unsigned>(x0 * w); x < static_cast<unsigned>(x1 * w); ++x) {
            size_t i = (static_cast<size_t>(y) * w + x) * 4;
            if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 30)
                ++count;
        }
    return count;
}

} // namespace

// Renders what a player sees at 1024 x 768 from the baked data and keeps the pictures in
// artifacts/ of the build folder: the title screen, a level with figures running, flying and
// lying, and the level-complete report.
class Screenshots : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fileExists("data/characters/male.animesh"))
            << "the baked data/ folder must be in the working directory";
        mkdir("artifacts", 0755);
    }
};

TEST_F(Screenshots, TitleLevelAndLevelComplete) {
    QuarnTest::GameScene scene(1024, 768);
    const unsigned w = scene.width(), h = scene.height();

    scene.buildTitle();
    startTime = static_cast<std::int64_t>(scene.clock().now());
    scene.simulate(2300); // the figure comes down onto the tower
    scene.frame();
    std::vector<std::uint8_t> title = scene.pixels();
    scene.save("artifacts/title.png");
    // The prompt waits three seconds; the logo is there from the start.
    scene.simulate(1000);
    scene.frame();
    std::vector<std::uint8_t> titleWithPrompt = scene.pixels();
    scene.save("artifacts/title_prompt.png");
    EXPECT_GT(pixelsDiffering(title, titleWithPrompt, w, h, 0.2f, 0.38f, 0.8f, 0.47f), 2000)
        << "the prompt appears after 3 s";

    clearScene();
    scene.buildLevel(0);
    scene.simulate(800); // the crates settle
    Character& lying = scene.addFigure(Vector3f(2.5f, -0.5f, 0), -s_Pi / 2, false);
    scene.fling(lying, Vector3f(0, 0, 0));
    Character& flying = scene.addFigure(Vector3f(-0.5f, 0, 0), s_Pi / 2, true);
    scene.simulate(300);
    scene.fling(flying, Vector3f(0.1f, 1.6f, 1.2f));
    scene.addFigure(Vector3f(-3.0f, 0, 0), s_Pi / 2, true);
    scene.simulate(450);
    scene.aimAt(620, 560);
    scene.frame();
    std::vector<std::uint8_t> level = scene.pixels();
    scene.save("artifacts/level.png");

    // The same frame without the figures shows how much of it they cover.
    {
        std::vector<Pointer<Character>> kept = figures;
        figures.clear();
        scene.frame();
        EXPECT_GT(pixelsDiffering(level, scene.pixels(), w, h), 5000) << "figures are drawn";
        figures = kept;
    }

    // Key b shows the physics boxes of the newest figure once it is a ragdoll.
    {
        std::vector<Pointer<Character>> kept = figures;
        figures = {kept[0], kept[1]}; // the flying figure is the newest
        scene.frame();
        std::vector<std::uint8_t> skinOnly = scene.pixels();
        showRagdollBoxes = true;
        scene.frame();
        scene.save("artifacts/ragdoll_boxes.png");
        EXPECT_GT(pixelsDiffering(skinOnly, scene.pixels(), w, h, 0.35f, 0.4f, 0.65f, 0.8f), 300)
            << "ragdoll boxes are drawn";
        showRagdollBoxes = false;
        figures = kept;
    }

    gameState = GameLevelComplete;
    levelCounter = 1;
    guysThrown = 3;
    boneBreakers = 1;
    newBestScore = true;
    scene.clock().set(1000500); // an odd half-second: the best score shows
    scene.frame();
    std::vector<std::uint8_t> withoutPar = scene.pixels();
    levelPars[1] = 4; // the line under the report
    scene.frame();
    std::vector<std::uint8_t> complete = scene.pixels();
    scene.save("artifacts/level_complete.png");
    EXPECT_GT(pixelsDiffering(complete, withoutPar, w, h, 0.04f, 0.72f, 0.4f, 0.76f), 500) << "par line";
    EXPECT_EQ(pixelsDiffering(complete, withoutPar, w, h, 0.0f, 0.76f, 1.0f, 1.0f), 0)
        << "the documented lines stay where they are";
    scene.clock().set(1001000); // an even one: it does not
    scene.frame();
    std::vector<std::uint8_t> blinkedOff = scene.pixels();
    gameState = 2; // no overlay at all
    scene.frame();
    std::vector<std::uint8_t> bare = scene.pixels();
    EXPECT_GT(pixelsDiffering(complete, bare, w, h, 0.04f, 0.9f, 0.7f, 0.96f), 2000) << "Well done line";
    EXPECT_GT(pixelsDiffering(complete, blinkedOff, w, h, 0.6f, 0.8f, 0.95f, 0.85f), 1000)
        << "best score blinks";
    EXPECT_EQ(pixelsDiffering(complete, blinkedOff, w, h, 0.0f, 0.0f, 0.6f, 1.0f), 0) << "the rest stays";
    levelPars[1] = s_NoPar;
    gameState = GameTitle;
}
