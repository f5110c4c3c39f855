// A replay of a real run draws what the run showed: the frames the game core copied while a
// level was played with throws, written to a replay file and read back, put every point of the
// picture within half a pixel of where the live frame put it.

#include "tools/headless/HeadlessGame.h"

#include "ODEHelpers/PhysicsWorld.h"
#include "game/Figures.h"
#include "game/GameState.h"
#include "game/Keys.h"
#include "game/PhysicsLoop.h"
#include "game/ReplayFile.h"
#include "game/ReplayWriter.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector4f;

constexpr float s_Width = 1024, s_Height = 768;
/// The game's camera: 60 degrees of vertical field of view.
const float s_TanHalfFov = std::tan(30.0f * 3.14159265f / 180.0f);

/// Plays layout 4 for 250 frames of 16 ms with three throws, keeping what every frame showed.
std::vector<ReplayFrame> playedFrames() {
    QuarnTest::TestClock clock;
    dRandSetSeed(7);
    std::srand(7);
    Headless::HeadlessGame game;
    levelCounter = 4;
    handleKey(' ');
    PhysicsLoop loop(static_cast<std::int64_t>(clock.now()), &Quarn::ODEHelpers::physicsStep);
    const std::int64_t start = static_cast<std::int64_t>(clock.now());
    std::vector<ReplayFrame> frames;
    for (int frame = 1; frame <= 250; ++frame) {
        for (int i = 0; i < 4; ++i) {
            clock.advance(4);
            loop.iterate(static_cast<std::int64_t>(clock.now()));
        }
        game.animate(static_cast<std::int64_t>(clock.now()), 16);
        game.frame();
        frames.emplace_back();
        frames.back().copyFrom(game.shown(), static_cast<std::int64_t>(clock.now()) - start);
        if (frame % 60 == 0) {
            Headless::HeadlessGame::moveCursor(300 + std::rand() % 400, 100 + std::rand() % 200);
            throwFigure();
        }
    }
    return frames;
}

/// Where the point p of a thing placed by `model` lands in the picture (pixels), seen through
/// `view`; false when it lies behind the camera.
bool pixelOf(const Matrix4x4& view, const Matrix4x4& model, const Vector4f& p, float& x, float& y) {
    const Vector4f v = view * (model * p);
    if (v[2] > -0.1f)
        return false;
    x = (v[0] / -v[2] / (s_TanHalfFov * s_Width / s_Height) + 1) * s_Width / 2;
    y = (1 - v[1] / -v[2] / s_TanHalfFov) * s_Height / 2;
    return true;
}

/// The largest distance (pixels) between where corners of the box [lo, hi] placed by each pair
/// of models land in the live and in the replayed frame.
float worstShift(const Matrix4x4& liveView, const Matrix4x4& liveModel, const Matrix4x4& shownView,
                 const Matrix4x4& shownModel, const float lo[3], const float hi[3]) {
    float worst = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector4f p(corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2],
                         1);
        float x0, y0, x1, y1;
        if (pixelOf(liveView, liveModel, p, x0, y0) && pixelOf(shownView, shownModel, p, x1, y1))
            worst = std::max(worst, std::hypot(x1 - x0, y1 - y0));
    }
    return worst;
}

TEST(ReplayRoundTrip, PutsEveryPointOfARealRunWithinHalfAPixelAt1024x768) {
    const std::vector<ReplayFrame> live = playedFrames();
    ReplayWriter writer;
    for (const ReplayFrame& frame : live)
        writer.addFrame(frame);
    ReplayHeader header;
    header.width = 1024;
    header.height = 768;
    const std::vector<std::uint8_t> bytes = writer.finish(header);
    const ReplayFile file = ReplayFile::parse("run.replay", bytes.data(), bytes.size());

    const float unitLo[3] = {0, 0, 0}, unitHi[3] = {1, 1, 1};
    // The figure's skin lies within this box of its own space.
    const float figureLo[3] = {-0.5f, 0, -0.5f}, figureHi[3] = {0.5f, 1.9f, 0.5f};
    ReplayFile::Cursor cursor(file);
    ReplayFrame shown;
    std::vector<ReplaySound> sounds;
    float worst = 0;
    std::size_t bonesSeen = 0, ragdollBoxesSeen = 0, cursorsSeen = 0, ratesSeen = 0;
    for (const ReplayFrame& frame : live) {
        ASSERT_TRUE(cursor.next(shown, sounds));
        ASSERT_EQ(shown.boxes.size(), frame.boxes.size());
        ASSERT_EQ(shown.figures.size(), frame.figures.size());
        ASSERT_EQ(shown.bones.size(), frame.bones.size());
        ASSERT_EQ(shown.ragdollBoxes.size(), frame.ragdollBoxes.size());
        for (std::size_t i = 0; i < frame.boxes.size(); ++i)
            worst = std::max(worst, worstShift(frame.cameraView, frame.boxes[i].model, shown.cameraView,
                                               shown.boxes[i].model, unitLo, unitHi));
        for (std::size_t f = 0; f < frame.figures.size(); ++f) {
            const FrameSnapshot::Figure& a = frame.figures[f];
            const FrameSnapshot::Figure& b = shown.figures[f];
            ASSERT_EQ(a.firstBone, b.firstBone);
            ASSERT_EQ(a.boneCount, b.boneCount);
            for (int k = a.firstBone; k < a.firstBone + a.boneCount; ++k)
                worst =
                    std::max(worst, worstShift(frame.cameraView, a.world * frame.bones[k], shown.cameraView,
                                               b.world * shown.bones[k], figureLo, figureHi));
        }
        for (std::size_t i = 0; i < frame.ragdollBoxes.size(); ++i)
            worst = std::max(worst, worstShift(frame.cameraView, frame.ragdollBoxes[i], shown.cameraView,
                                               shown.ragdollBoxes[i], unitLo, unitHi));
        bonesSeen += frame.bones.size();
        ragdollBoxesSeen += frame.ragdollBoxes.size();
        EXPECT_EQ(shown.overlay.guysThrown, frame.overlay.guysThrown);
        EXPECT_EQ(shown.overlay.gameState, frame.overlay.gameState);
        EXPECT_EQ(shown.throwLine.visible, frame.throwLine.visible);
        EXPECT_EQ(shown.overlay.cursorX, frame.overlay.cursorX);
        EXPECT_EQ(shown.overlay.cursorY, frame.overlay.cursorY);
        // The rates print as the live frame printed them only when they come back bit for bit.
        EXPECT_EQ(std::memcmp(&shown.overlay.framesPerSecond, &frame.overlay.framesPerSecond, sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(&shown.overlay.stepsPerSecond, &frame.overlay.stepsPerSecond, sizeof(float)), 0);
        ratesSeen += frame.overlay.stepsPerSecond != live.front().overlay.stepsPerSecond ? 1 : 0;
        cursorsSeen += frame.overlay.cursorX != live.front().overlay.cursorX ? 1 : 0;
    }
    EXPECT_FALSE(cursor.next(shown, sounds));
    EXPECT_GT(bonesSeen, 0u) << "the run must show figures";
    EXPECT_GT(cursorsSeen, 0u) << "the cursor must move between throws";
    EXPECT_GT(ratesSeen, 0u) << "the physics rate must be measured during the run";
    EXPECT_EQ(live.back().overlay.guysThrown, 4) << "every throw must have met a running figure";
    const double minutes = static_cast<double>(live.back().timeMs) / 60000;
    std::printf("replay of %zu frames (%.1f s, %zu skinning matrices, %zu physics boxes): %zu bytes, "
                "%.0f kB a minute; worst shift %.4f pixel at 1024 x 768\n",
                live.size(), live.back().timeMs / 1000.0, bonesSeen, ragdollBoxesSeen, bytes.size(),
                bytes.size() / minutes / 1024, worst);
    EXPECT_LT(worst, 0.5f);
}

} // namespace
