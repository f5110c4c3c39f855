// What the level editor shows of each builder, and what the cursor points at through the
// game's camera.

#include "game/BuilderShapes.h"

#include "game/Aim.h"
#include "game/CrateKind.h"
#include "game/GameCore.h"
#include "game/GameFlow.h"

#include <gtest/gtest.h>

namespace {

using Quarn::Math::Vector3f;
using Quarn::Math::Vector4f;

constexpr float s_Width = 1024, s_Height = 768;

/// The pixel at which the home camera shows a world point.
void pixelOf(const Vector3f& point, float& x, float& y) {
    const Vector4f clip =
        aimProjection(s_Width / s_Height) * cameraHomeView() * Vector4f(point.x(), point.y(), point.z(), 1);
    x = (clip.x() / clip.w() + 1) / 2 * s_Width;
    y = (1 - clip.y() / clip.w()) / 2 * s_Height;
}

CursorRay rayAt(const Vector3f& point) {
    float x = 0, y = 0;
    pixelOf(point, x, y);
    return cursorRay(cameraHomeView(), s_Width, s_Height, x, y);
}

void expectBox(const ShownBox& b, Vector3f centre, Vector3f sides, std::int32_t kind) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(b.centre[i], centre[i]) << "centre " << i;
        EXPECT_FLOAT_EQ(b.sides[i], sides[i]) << "side " << i;
    }
    EXPECT_EQ(b.kind, kind);
}

TEST(BuilderShapes, ShowEachBuilderAsItRestsOnceBuilt) {
    const std::vector<ShownBox> tower = shownBoxes({BuilderCall::Tower, 2, 1, 3, 0, 1, 0});
    ASSERT_EQ(tower.size(), 3u);
    expectBox(tower[0], Vector3f(1, 3, 0.5f), Vector3f(0.3f, 0.3f, 1), CrateSupport);
    // The lowest crate of a tower on a post of 1 rests exactly at the height that counts as down.
    expectBox(tower[1], Vector3f(1, 3, s_DownHeight), Vector3f(0.5f, 0.5f, 0.5f), CrateCrate);
    expectBox(tower[2], Vector3f(1, 3, 1.75f), Vector3f(0.5f, 0.5f, 0.5f), CrateCrate);
    const std::vector<ShownBox> gate = shownBoxes({BuilderCall::Gate, 0, -3, 4, 6, 1.5f, 0});
    ASSERT_EQ(gate.size(), 3u);
    expectBox(gate[0], Vector3f(-3, 4, 0.75f), Vector3f(0.3f, 0.3f, 1.5f), CrateSupport);
    expectBox(gate[1], Vector3f(3, 4, 0.75f), Vector3f(0.3f, 0.3f, 1.5f), CrateSupport);
    expectBox(gate[2], Vector3f(0, 4, 1.6f), Vector3f(6, 0.2f, 0.2f), CrateBeam);
    const std::vector<ShownBox> pillar = shownBoxes({BuilderCall::Pillar, 0, 2, 6, 0, 5, 0});
    ASSERT_EQ(pillar.size(), 1u);
    expectBox(pillar[0], Vector3f(2, 6, 2.5f), Vector3f(0.5f, 0.5f, 5), CratePillar);
}

TEST(BuilderShapes, TheCursorsRayMeetsTheGroundWhereThePixelShowsIt) {
    for (const Vector3f& ground :
         {Vector3f(0, 2, 0), Vector3f(-5, 7, 0), Vector3f(4.5f, 3.5f, 0), Vector3f(0, -1, 0)}) {
        float x = 0, y = 0;
        ASSERT_TRUE(groundPoint(rayAt(ground), x, y));
        EXPECT_NEAR(x, ground.x(), 1e-3f);
        EXPECT_NEAR(y, ground.y(), 1e-3f);
    }
    float x = 0, y = 0;
    EXPECT_FALSE(groundPoint(cursorRay(cameraHomeView(), s_Width, s_Height, 512, 100), x, y)) << "the sky";
}

TEST(BuilderShapes, TheCursorPointsAtTheNearestBuilderItsRayMeets) {
    // A tower in front of a tall pillar, and a gate off to the side.
    const std::vector<BuilderCall> calls = {{BuilderCall::Pillar, 0, 0, 5, 0, 6, 0},
                                            {BuilderCall::Tower, 3, 0, 3, 0, 1, 0},
                                            {BuilderCall::Gate, 0, -4, 3, 2, 2, 0}};
    const struct {
        Vector3f at;
        int builder;
    } cases[] = {
        {Vector3f(0, 3, 1.75f), 1},    // a crate of the tower, in front of the pillar
        {Vector3f(0, 5, 5.5f), 0},     // the pillar's top, above the tower
        {Vector3f(0.05f, 3, 0.3f), 1}, // beside the thin post: near enough
        {Vector3f(-3, 3, 2.2f), 2},    // the gate's beam
        {Vector3f(-3, 3, 0), -1},      // the ground under the beam
        {Vector3f(2, 6, 0), -1},       // open ground
    };
    for (const auto& c : cases)
        EXPECT_EQ(builderUnder(calls, rayAt(c.at)), c.builder)
            << c.at.x() << " " << c.at.y() << " " << c.at.z();
}

} // namespace
