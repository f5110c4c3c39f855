// The built-in levels come from their level files: each must put up exactly the boxes of its
// documented layout, in the same order, with the same random turns.

#include "game/BuiltInLevels.h"
#include "game/GameCore.h"
#include "game/Scene.h"

#include "ODEHelpers/BoxBody.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "game/GameState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

/// One scene box as built: everything the builders set.
struct BuiltBox {
    std::int32_t kind;
    Quarn::Math::Vector3f sides;
    dReal centre[3];
    dReal rotation[12];
    void* marker;
};

class LevelFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Quarn::ODEHelpers::physicsInit(worldGravity);
        crateCount = 0;
    }
    void TearDown() override {
        clearScene();
        Quarn::ODEHelpers::physicsTerminate();
    }

    /// The boxes `build` puts up after the physics library's random numbers are seeded with
    /// seed; the scene is cleared again.
    template <typename T_Build> static std::vector<BuiltBox> boxesOf(std::uint32_t seed, T_Build build) {
        dRandSetSeed(seed);
        build();
        std::vector<BuiltBox> boxes;
        for (std::int32_t i = 0; i < crateCount; ++i) {
            BuiltBox box{crateKinds[i], Quarn::ODEHelpers::boxSides(crateGeoms[i]), {}, {}, nullptr};
            std::memcpy(box.centre, dBodyGetPosition(crateBodies[i]), sizeof box.centre);
            std::memcpy(box.rotation, dBodyGetRotation(crateBodies[i]), sizeof box.rotation);
            box.marker = dBodyGetData(crateBodies[i]);
            boxes.push_back(box);
        }
        clearScene();
        return boxes;
    }
};

/// Hash (64-bit FNV-1a) of every box's kind, sides and centre, in order.
std::uint64_t hashOf(const std::vector<BuiltBox>& boxes) {
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](const void* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= static_cast<const unsigned char*>(data)[i];
            hash *= 1099511628211ull;
        }
    };
    for (const BuiltBox& box : boxes) {
        add(&box.kind, sizeof box.kind);
        for (int k = 0; k < 3; ++k) {
            const float side = box.sides[k];
            add(&side, sizeof side);
        }
        add(box.centre, sizeof box.centre);
    }
    return hash;
}

/// What the documented layouts put up, as the coded table built them before the level files
/// replaced it: per layout, the boxes and the hash of their kinds, sides and centres.
struct DocumentedLayout {
    int boxes;
    std::uint64_t hash;
};
const DocumentedLayout s_Documented[BuiltInLevels::s_Count] = {
    {42, 14646951625069694605u}, {42, 12628550142530878909u}, {6, 10586162903391096477u},
    {42, 13413343218966936129u}, {9, 18262468470191835136u},  {9, 14698808447595562307u},
    {28, 2606551768653166157u},  {43, 4843318634515370559u},  {42, 1087639827086188693u},
    {18, 5838679375368392796u},  {21, 9111773335990668853u},
};

TEST_F(LevelFiles, EveryLayoutPutsUpItsDocumentedBoxesWithTheSameRandomTurns) {
    for (int layout = 0; layout < BuiltInLevels::s_Count; ++layout) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        levelCounter = layout;
        const std::vector<BuiltBox> boxes = boxesOf(5, [] { buildLevel(); });
        EXPECT_EQ(static_cast<int>(boxes.size()), s_Documented[layout].boxes);
        EXPECT_EQ(hashOf(boxes), s_Documented[layout].hash);
        // Crates and pillars are turned about +Z by 10 r - 5 radians, r drawn afresh for each in
        // the order they are built; nothing else draws.
        dRandSetSeed(5);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const bool turned = boxes[i].kind == CrateCrate || boxes[i].kind == CratePillar;
            dMatrix3 expected;
            dRFromAxisAndAngle(expected, 0, 0, 1,
                               turned ? 10.0f * static_cast<float>(dRandReal()) - 5.0f : 0.0f);
            // The body keeps its rotation as a quaternion: the matrix comes back within rounding.
            for (int k = 0; k < 12; ++k)
                EXPECT_NEAR(boxes[i].rotation[k], expected[k], 1e-9) << "box " << i;
            EXPECT_EQ(boxes[i].marker, boxes[i].kind == CrateSupport ? s_SupportBodyMarker : nullptr)
                << "box " << i;
        }
    }
    levelCounter = 0;
}

} // namespace
