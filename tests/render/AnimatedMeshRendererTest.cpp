/*
 * Draws small skinned squares and checks through the back buffer how the skinning effect blends
 * bones, colours pixels and refuses meshes it cannot draw. SetUp sets identity projection and
 * modelview, so mesh x and y are clip coordinates over a 64-pixel-wide viewport. FixedPose
 * supplies bone matrices chosen by each test, and square builds a mesh whose every vertex has the
 * same bone ids and weights. drawnColumns clears to black, draws, and returns the first and last
 * covered column of row 32.
 */
#include "GPUTex/DeviceFixture.h"

#include "D3DHelpers/FxTechnique.h"
#include "GPUHelpers/GPUHelpers.h"
#include "render/AnimatedMeshRenderer.h"
#include "render/SkinningEffect.h"

#include <gtest/gtest.h>

#include <string>

using namespace Quarn;
using namespace Quarn::Mesh;
using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector3f;

namespace {

// A pose set by hand: bone i gets whatever matrix the test gives it.
class FixedPose : public AnimatedMeshController {
public:
    explicit FixedPose(const Pointer<AnimatedMesh>& mesh) : AnimatedMeshController(mesh) {}
    // Gives every bone zero translation and unit scale and leaves the rotation as passed in.
    void boneTransform(float, const AnimatedMesh::FramePointer&, Math::Quaternion&,
                       Math::Tuple3f& translation, Math::Tuple3f& scale) const override {
        translation = Math::Tuple3f();
        scale = Math::Tuple3f(1, 1, 1);
    }
    // Overwrites bone i in the base class's bone table with the test's matrix.
    void setBone(int i, const Matrix4x4& m) { m_Bones[i] = m; }
};

// A square over x, y in [-h, h] at depth z facing +z: two triangles, every vertex with the
// same bones and weights.
Pointer<AnimatedMesh> square(float h, float z, int influences, int bones, Math::Tuple4ub ids,
                             Vector3f weights) {
    Pointer<AnimatedMesh> mesh(new AnimatedMesh());
    mesh->influenceCount = influences;
    mesh->boneCount = bones;
    mesh->vertices.allocate(4);
    const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (int i = 0; i < 4; ++i) {
        AnimatedMesh::Vertex& v = mesh->vertices[i];
        v.position = Vector3f(corners[i][0], corners[i][1], z);
        v.normal = Vector3f(0, 0, 1);
        v.uv = Math::Vector2f(0, 0);
        v.weights = weights;
        v.boneIds = ids;
    }
    // Triangles 0-2-1 and 0-3-2 share the diagonal from corner 0 to corner 2; culling is off, so
    // their winding does not decide whether they show.
    const std::uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
    mesh->indices.allocate(6);
    for (int i = 0; i < 6; ++i)
        mesh->indices[i] = indices[i];
    return mesh;
}

// Each id is cast to a byte, so values above 255 wrap.
Math::Tuple4ub ids(int a, int b, int c, int d) {
    Math::Tuple4ub t;
    t[0] = static_cast<std::uint8_t>(a);
    t[1] = static_cast<std::uint8_t>(b);
    t[2] = static_cast<std::uint8_t>(c);
    t[3] = static_cast<std::uint8_t>(d);
    return t;
}

// A bone matrix that moves vertices along x by x; with identity projection one unit is 32 columns.
Matrix4x4 shiftX(float x) {
    return Matrix4x4::translation(Vector3f(x, 0, 0));
}

} // namespace

class SkinnedOnDevice : public QuarnTest::DeviceFixture {
protected:
    void SetUp() override {
        QuarnTest::DeviceFixture::SetUp();
        // With both transforms identity, clip x maps to columns as (x + 1) * 32, so x = 0.25 falls
        // at column 40.
        GPUHelpers::setTransform(Matrix4x4::identity(), GPUHelpers::TRANSFORM_PROJECTION);
        GPUHelpers::setTransform(Matrix4x4::identity(), GPUHelpers::TRANSFORM_MODELVIEW);
        // With culling off, both triangles draw whichever way they face.
        device().SetRenderState(Platform::D3DRS_CULLMODE, Platform::D3DCULL_NONE);
    }
    // Draws `mesh` in `pose` on a black screen; returns the columns covered in row 32.
    std::pair<int, int> drawnColumns(AnimatedMeshRenderer& renderer, const AnimatedMeshController& pose) {
        // The background is black, so any pixel with blue above zero is counted as covered; both
        // ends stay -1 if nothing is drawn.
        GPUHelpers::clearScreen(0, 0, 0);
        renderer.draw(pose);
        std::vector<std::uint8_t> rgba = backBuffer();
        int first = -1, last = -1;
        for (int x = 0; x < 64; ++x)
            if (pixel(rgba, 64, x, 32)[2] > 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }
};

TEST_F(SkinnedOnDevice, OneInfluenceFollowsTheFirstBoneWhateverTheWeights) {
    // Weights that would pull towards bones 1 and 2 if they were read.
    Pointer<AnimatedMesh> mesh = square(0.25f, 0.5f, 1, 3, ids(0, 1, 2, 0), Vector3f(0.1f, 0.6f, 0.3f));
    AnimatedMeshRenderer renderer(mesh, nullptr);
    FixedPose pose(mesh);
    // Only bone 0's shift of 0.5 applies, moving the square from [-0.25, 0.25] to [0.25, 0.75].
    pose.setBone(0, shiftX(0.5f));
    pose.setBone(1, shiftX(-0.5f));
    pose.setBone(2, shiftX(-0.25f));
    // x from 0.25 to 0.75: columns 40 to 55.
    std::pair<int, int> cols = drawnColumns(renderer, pose);
    EXPECT_EQ(cols.first, 40);
    // (0.75 + 1) * 32 = 56 is the right edge, so column 55 is the last whose centre is inside.
    EXPECT_EQ(cols.second, 55);
}

TEST_F(SkinnedOnDevice, LastOfFourInfluencesTakesTheRemainingWeight) {
    Pointer<AnimatedMesh> mesh = square(0.25f, 0.5f, 4, 4, ids(0, 1, 2, 3), Vector3f(0.1f, 0.2f, 0.3f));
    AnimatedMeshRenderer renderer(mesh, nullptr);
    FixedPose pose(mesh);
    pose.setBone(3, shiftX(1.0f)); // weight 1 - 0.6 = 0.4: the square moves by 0.4
    // A column is covered when its centre is inside: 0.15 gives (1.15) * 32 = 36.8, so column 37
    // is first, and 0.65 gives 52.8, so column 52 is last.
    std::pair<int, int> cols = drawnColumns(renderer, pose);
    EXPECT_EQ(cols.first, 37); // x from 0.15 to 0.65
    EXPECT_EQ(cols.second, 52);
}

// The normal (0, 0, 1) mapped as n / 2 + 1/2 comes out as 128, 128, 255 with full alpha.
TEST_F(SkinnedOnDevice, DefaultPixelStageShowsNormalsAsColours) {
    Pointer<AnimatedMesh> mesh = square(0.5f, 0.5f, 2, 2, ids(0, 1, 0, 0), Vector3f(0.5f, 0, 0));
    AnimatedMeshRenderer renderer(mesh, nullptr);
    FixedPose pose(mesh);
    GPUHelpers::clearScreen(0, 0, 0);
    renderer.draw(pose);
    std::vector<int> c = backBufferPixel(32, 32);
    EXPECT_NEAR(c[0], 128, 1);
    EXPECT_NEAR(c[1], 128, 1);
    EXPECT_EQ(c[2], 255);
    EXPECT_EQ(c[3], 255);
}

TEST_F(SkinnedOnDevice, PickingColourIsTheBindPosePositionUnderThePixel) {
    // A square over the whole viewport at bind-pose depth 0.3, drawn in place.
    Pointer<AnimatedMesh> mesh = square(1.0f, 0.3f, 1, 1, ids(0, 0, 0, 0), Vector3f(1, 0, 0));
    // The renderer gets figurePixelCode as its pixel stage, and the t_picking technique is
    // prepared from its shader; the expected colours are the bind-pose x, y and z scaled to 0 to
    // 255.
    AnimatedMeshRenderer renderer(mesh, figurePixelCode);
    D3DHelpers::FxTechnique picking;
    picking.init(renderer.shader(), "t_picking");
    FixedPose pose(mesh);
    GPUHelpers::clearScreen(0, 0, 0);
    renderer.draw(pose);
    // Pixel (35, 25) has its centre at x = 35.5 / 32 - 1, y = 1 - 25.5 / 32 (row 0 at the top).
    std::vector<int> c = backBufferPixel(35, 25);
    EXPECT_NEAR(c[0], (35.5 / 32 - 1) * 255, 1.0);
    EXPECT_NEAR(c[1], (1 - 25.5 / 32) * 255, 1.0);
    EXPECT_NEAR(c[2], 0.3 * 255, 1.0);
    EXPECT_EQ(c[3], 255);
    // Moving the bone moves the square, not its colours.
    pose.setBone(0, shiftX(0.5f));
    GPUHelpers::clearScreen(0, 0, 0);
    renderer.draw(pose);
    // A 0.5 shift is 16 columns at 32 columns per unit, so the same bind-pose point now lies 16
    // columns to the right.
    std::vector<int> moved = backBufferPixel(35 + 16, 25);
    EXPECT_EQ(moved, c);
}

// Each mesh is refused in the renderer's constructor with a message naming the reason: 0 or 5
// influences per vertex, 41 bones, or a vertex bone id equal to the bone count.
TEST_F(SkinnedOnDevice, MeshesTheEffectCannotDrawAreRefused) {
    struct Case {
        int influences, bones;
        Math::Tuple4ub ids;
        const char* expected;
    } cases[] = {
        {0, 2, ids(0, 0, 0, 0), "0 bone influences per vertex"},
        {5, 2, ids(0, 0, 0, 0), "5 bone influences per vertex"},
        {2, 41, ids(0, 0, 0, 0), "41 bones (at most 40"},
        {2, 3, ids(0, 3, 0, 0), "uses bone 3 of a 3-bone mesh"},
    };
    for (const Case& c : cases) {
        try {
            AnimatedMeshRenderer renderer(square(0.5f, 0.5f, c.influences, c.bones, c.ids, Vector3f()),
                                          nullptr);
            ADD_FAILURE() << c.expected;
        } catch (const Errors::Fatal& e) {
            EXPECT_NE(std::string(e.message()).find(c.expected), std::string::npos) << e.message();
        }
    }
    Pointer<AnimatedMesh> broken = square(0.5f, 0.5f, 1, 1, ids(0, 0, 0, 0), Vector3f());
    // An index pointing past the four vertices is refused as well.
    broken->indices[4] = 4;
    EXPECT_THROW(AnimatedMeshRenderer(broken, nullptr), Errors::Fatal);
}

// The renderer is built for three bones but the pose for a two-bone mesh; draw stops with the
// array's out-of-bounds Fatal.
TEST_F(SkinnedOnDevice, PoseWithTooFewBonesStopsTheDraw) {
    Pointer<AnimatedMesh> mesh = square(0.5f, 0.5f, 2, 3, ids(0, 1, 0, 0), Vector3f(0.5f, 0, 0));
    AnimatedMeshRenderer renderer(mesh, nullptr);
    Pointer<AnimatedMesh> smaller = square(0.5f, 0.5f, 2, 2, ids(0, 1, 0, 0), Vector3f(0.5f, 0, 0));
    FixedPose pose(smaller);
    try {
        renderer.draw(pose);
        ADD_FAILURE() << "drew with two bones of three";
    } catch (const Errors::Fatal& e) {
        // rfind with position 0 is 0 only when the message begins with that text.
        EXPECT_EQ(std::string(e.message()).rfind("Memory::Array - access out of bounds", 0), 0u)
            << e.message();
    }
}
