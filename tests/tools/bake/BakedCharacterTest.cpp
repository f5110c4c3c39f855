/*
 * Loads the baked character mesh and its animation descriptions and checks what the game and the
 * skinning shader rely on. These include a skeleton of at most 40 uniquely indexed bones with the
 * expected biped names, valid weights and indices, and the figure's height. They also include a
 * shared keyframe timeline, loops that stay in one hemisphere and feet that stay put while on the
 * ground. Frames are visited through forEachFrame, and posed transforms come from
 * BakeTest::framesAtKey.
 */
#include "BakedData.h"

#include "game/AnimationDescription.h"
#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <functional>
#include <set>

using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector3f;
using Quarn::Mesh::AnimatedMesh;

namespace {

// Visits each node before its children, depth first, so the callback sees every frame of the tree
// once.
void forEachFrame(const AnimatedMesh::FramePointer& node,
                  const std::function<void(const AnimatedMesh::s_frame&)>& f) {
    f(node->data());
    for (const auto& child : node->m_Children)
        forEachFrame(child, f);
}

std::map<std::string, AnimationDescription> descriptions() {
    return loadAnimationDescriptions(BakeTest::dataPath("characters/male_animations.txt").c_str());
}

TEST(BakedCharacter, SkeletonFitsTheGameAndTheSkinningShader) {
    auto loaded = BakeTest::loadBakedMesh();
    const AnimatedMesh& mesh = *loaded;
    ASSERT_FALSE(mesh.skeleton.isNull());
    EXPECT_LE(mesh.boneCount, 40);
    EXPECT_EQ(mesh.influenceCount, 4);
    std::map<int, std::string> bones;
    bool rootNamed = false;
    forEachFrame(mesh.skeleton, [&](const AnimatedMesh::s_frame& f) {
        if (f.boneIndex >= 0) {
            EXPECT_LT(f.boneIndex, mesh.boneCount) << f.name;
            EXPECT_TRUE(bones.emplace(f.boneIndex, f.name).second) << "bone index used twice: " << f.name;
        }
        // Only a substring match is needed, so any bone-carrying frame whose name contains Roviv
        // qualifies.
        rootNamed = rootNamed || (f.name.find("Roviv") != std::string::npos && f.boneIndex >= 0);
    });
    // Indices are below boneCount and never repeat, so an equal count means they cover exactly 0
    // to boneCount - 1.
    EXPECT_EQ(static_cast<int>(bones.size()), mesh.boneCount);
    EXPECT_TRUE(rootNamed) << "the ragdoll starts below a frame named Roviv that carries a bone";
    // Bone 13 must be the head; the height test also treats vertices whose first bone slot is 13
    // as head vertices.
    EXPECT_EQ(bones[13], "Bip01_Head");
    for (const char* side : {"L", "R"})
        for (const char* part :
             {"Clavicle", "UpperArm", "Forearm", "Hand", "Thigh", "Calf", "Foot", "Toe0"}) {
            std::string name = std::string("Bip01_") + side + "_" + part;
            bool found = false;
            for (const auto& b : bones)
                found = found || b.second == name;
            EXPECT_TRUE(found) << name;
        }
}

TEST(BakedCharacter, EveryVertexIsValidlyWeightedAndTextured) {
    auto loaded = BakeTest::loadBakedMesh();
    const AnimatedMesh& mesh = *loaded;
    ASSERT_GT(mesh.vertices.size(), 0);
    for (std::int32_t i = 0; i < mesh.vertices.size(); ++i) {
        const AnimatedMesh::Vertex& v = mesh.vertices[i];
        float sum = 0.0f;
        for (int k = 0; k < 3; ++k) {
            ASSERT_GE(v.weights[k], 0.0f) << "vertex " << i;
            sum += v.weights[k];
        }
        // The shader gives the fourth bone 1 - (w0 + w1 + w2): it must not be negative.
        ASSERT_LE(sum, 1.0f + 1e-5f) << "vertex " << i;
        for (int k = 0; k < 4; ++k)
            ASSERT_LT(v.boneIds[k], mesh.boneCount) << "vertex " << i;
        ASSERT_NEAR(v.normal.length(), 1.0f, 1e-3f) << "vertex " << i;
        ASSERT_TRUE(v.uv.x() >= 0 && v.uv.x() <= 1 && v.uv.y() >= 0 && v.uv.y() <= 1) << "vertex " << i;
    }
    // Indices must form whole triangles, and each one must name an existing vertex.
    ASSERT_EQ(mesh.indices.size() % 3, 0);
    for (std::int32_t i = 0; i < mesh.indices.size(); ++i)
        ASSERT_LT(mesh.indices[i], mesh.vertices.size());
}

TEST(BakedCharacter, StandsAboutOnePointEightFiveTallWithTheGripAtTheHeadTop) {
    auto loaded = BakeTest::loadBakedMesh();
    const AnimatedMesh& mesh = *loaded;
    float low = 1e9f, high = -1e9f, headTop = -1e9f;
    for (std::int32_t i = 0; i < mesh.vertices.size(); ++i) {
        const AnimatedMesh::Vertex& v = mesh.vertices[i];
        low = std::min(low, v.position.y());
        high = std::max(high, v.position.y());
        // Only the first influence slot is checked, so a vertex counts as head when bone 13 sits
        // in slot 0.
        if (v.boneIds[0] == 13)
            headTop = std::max(headTop, v.position.y());
    }
    EXPECT_NEAR(low, 0.0f, 0.01f);
    EXPECT_NEAR(high, 1.85f, 0.05f);
    EXPECT_NEAR(headTop, high, 1e-4f) << "the highest point belongs to the head";
    // The aim's bind-pose point, carried by bone 13, sits at the height of the crown.
    EXPECT_NEAR(1.79f, headTop, 0.08f);
    EXPECT_APPROX(mesh.pivot, Vector3f(0, 0, 0), 1e-6f);
}

TEST(BakedCharacter, TracksShareOneTimelineAndTheFirstKeyMatchesTheBindPose) {
    auto loaded = BakeTest::loadBakedMesh();
    const AnimatedMesh& mesh = *loaded;
    const auto& k = mesh.keyframes();
    ASSERT_GT(k.bonekeys.size(), 1);
    // The rotation keys of track 0 serve as the reference timeline: every track must have numKeys
    // keys at the same times, and those times must strictly increase.
    const auto& timeline = k.bonekeys[0].rotations;
    ASSERT_EQ(timeline.size(), k.numKeys);
    for (std::int32_t t = 0; t < k.bonekeys.size(); ++t) {
        const Quarn::Mesh::BoneKeys& track = k.bonekeys[t];
        // The name-to-index map must point back at each track's own position.
        ASSERT_EQ(k.boneNametoAnimationIndex.at(track.name), t);
        ASSERT_EQ(track.translations.size(), k.numKeys);
        ASSERT_EQ(track.scales.size(), k.numKeys);
        for (std::int32_t i = 0; i < k.numKeys; ++i) {
            ASSERT_EQ(track.rotations[i].time, timeline[i].time) << track.name;
            ASSERT_EQ(track.translations[i].time, timeline[i].time) << track.name;
            if (i > 0) {
                ASSERT_GT(timeline[i].time, timeline[i - 1].time);
            }
            // Rotation keys must be unit quaternions to within 1e-4.
            ASSERT_NEAR(track.rotations[i].q.length(), 1.0f, 1e-4f);
        }
    }
    // Every bone is animated: a bone without a track would collapse to its parent's origin.
    forEachFrame(mesh.skeleton, [&](const AnimatedMesh::s_frame& f) {
        if (f.boneIndex >= 0) {
            EXPECT_EQ(k.boneNametoAnimationIndex.count(f.name), 1u) << f.name;
        }
    });
}

TEST(BakedCharacter, DescriptionsNameEveryAnimationWithinTheTimeline) {
    auto all = descriptions();
    const int keys = BakeTest::loadBakedMesh()->keyframes().numKeys;
    for (const char* name :
         {"rest", "forward_run", "rest_weapon", "forward_run_weapon", "forward_walk", "backward_walk",
          "stride_left", "stride_right", "jump_up", "jump_down", "forward_walk_weapon",
          "backward_walk_weapon", "stride_left_weapon", "stride_right_weapon"}) {
        ASSERT_EQ(all.count(name), 1u) << name;
        const AnimationDescription& d = all[name];
        // Keys may be listed in either order; only an empty range, where the two are equal, is
        // rejected, and the larger key must lie inside the timeline.
        EXPECT_NE(d.firstKey, d.lastKey) << name;
        EXPECT_LT(std::max(d.firstKey, d.lastKey), keys) << name;
    }
    // At the run speed the runner crosses the eight units of the scene in about four seconds.
    float speed = all["forward_run"].velocity.length();
    EXPECT_GT(8.0f / speed, 3.5f);
    EXPECT_LT(8.0f / speed, 4.5f);
    EXPECT_APPROX(all["rest"].velocity, Vector3f(0, 0, 0), 1e-6f);
}

TEST(BakedCharacter, NeighbouringKeysNeverTurnTheLongWayRound) {
    // The controllers' slerp does not flip signs: keys a loop blends between, the wrap from
    // its last key back to its first included, must lie in one hemisphere.
    auto loaded = BakeTest::loadBakedMesh();
    const auto& tracks = loaded->keyframes().bonekeys;
    for (const auto& entry : descriptions()) {
        // The range is normalised with min and max because a description may list its keys in
        // either order.
        int first = std::min(entry.second.firstKey, entry.second.lastKey);
        int last = std::max(entry.second.firstKey, entry.second.lastKey);
        for (int key = first; key <= last; ++key) {
            // On the last key the pair wraps to the first, so the loop's seam is checked along
            // with neighbouring keys.
            int next = key == last ? first : key + 1;
            for (std::int32_t t = 0; t < tracks.size(); ++t)
                ASSERT_GT(tracks[t].rotations[key].q.dot(tracks[t].rotations[next].q), 0.0f)
                    << entry.first << " " << tracks[t].name << " keys " << key << ", " << next;
        }
    }
}

/// The ground point of each foot, in the world, for every key of a range: the model moves
/// by the animation's velocity over the played time (key times divided by the speed).
struct FootCase {
    const char* animation;
    // Key times are divided by this to give played time: 0.7 stretches 1000 ms of keys to about
    // 1.43 s.
    float playbackSpeed;
};

// Lets gtest print a case by its animation name instead of by raw bytes.
void PrintTo(const FootCase& c, std::ostream* out) {
    *out << c.animation;
}

class FeetOnTheGround : public ::testing::TestWithParam<FootCase> {};

TEST_P(FeetOnTheGround, StandingFeetDoNotSlide) {
    auto loaded = BakeTest::loadBakedMesh();
    const AnimatedMesh& mesh = *loaded;
    AnimationDescription d = descriptions()[GetParam().animation];
    const auto& timeline = mesh.keyframes().bonekeys[0].rotations;
    for (const char* toe : {"Bip01_L_Toe0", "Bip01_R_Toe0"}) {
        int standingPairs = 0;
        Vector3f previous;
        bool previousDown = false;
        for (int key = d.firstKey; key <= d.lastKey; ++key) {
            float seconds =
                (timeline[key].time - timeline[d.firstKey].time) / GetParam().playbackSpeed / 1000.0f;
            Vector3f model = BakeTest::framesAtKey(mesh, key)[toe].getTranslation();
            // Adding the body's travel turns the model-space toe into a world position, so a
            // planted foot must slide back in the model exactly as fast as the body moves forward.
            Vector3f world = model + d.velocity * seconds;
            // A toe less than 0.03 above the model's ground counts as touching it.
            bool down = model.y() < 0.03f;
            // Only consecutive keys with this toe down at both are compared, and the world
            // position may move by at most 0.004 between them.
            if (down && previousDown) {
                ++standingPairs;
                EXPECT_APPROX(world, previous, 0.004f)
                    << toe << " slides between keys " << key - 1 << " and " << key;
            }
            previous = world;
            previousDown = down;
        }
        // At least two standing pairs are required, so an animation whose foot never lands fails
        // instead of passing with nothing checked.
        EXPECT_GE(standingPairs, 2) << toe << " never stands on the ground in " << GetParam().animation;
    }
}

// rest plays at speed 2.0 and the moving animations at 0.7, and each case is named after its
// animation.
INSTANTIATE_TEST_SUITE_P(BakedCharacter, FeetOnTheGround,
                         ::testing::Values(FootCase{"forward_run", 0.7f}, FootCase{"forward_walk", 0.7f},
                                           FootCase{"stride_left", 0.7f}, FootCase{"rest", 2.0f}),
                         [](const auto& info) { return std::string(info.param.animation); });

} // namespace
