// The built-in levels come from their level files: each must put up exactly the boxes of its
// layout, in the same order, with the same random turns.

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

TEST_F(LevelFiles, BuildTheCodedLayoutsBoxByBox) {
    for (int layout = 0; layout < BuiltInLevels::s_Count; ++layout) {
        const LevelFile file = LevelFile::read(BuiltInLevels::fileOf("data/levels", layout));
        ASSERT_TRUE(file.good()) << (file.faults().empty() ? "" : file.faults().front());
        for (std::uint32_t seed : {1u, 77u}) {
            SCOPED_TRACE("layout " + std::to_string(layout) + ", seed " + std::to_string(seed));
            const std::vector<BuiltBox> coded = boxesOf(seed, [&] { buildCodedLayout(layout); });
            const dReal codedNext = dRandReal();
            const std::vector<BuiltBox> read = boxesOf(seed, [&] { buildLayoutFrom(file); });
            EXPECT_EQ(codedNext, dRandReal()) << "both must draw as many random numbers";
            ASSERT_EQ(coded.size(), read.size());
            for (std::size_t i = 0; i < coded.size(); ++i) {
                SCOPED_TRACE("box " + std::to_string(i));
                EXPECT_EQ(coded[i].kind, read[i].kind);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(coded[i].sides[k], read[i].sides[k]);
                    EXPECT_EQ(coded[i].centre[k], read[i].centre[k]);
                }
                for (int k = 0; k < 12; ++k)
                    EXPECT_EQ(coded[i].rotation[k], read[i].rotation[k]);
                EXPECT_EQ(coded[i].marker, read[i].marker);
            }
        }
    }
}

} // namespace
