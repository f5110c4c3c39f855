/*
 * Checks the shape helpers in two parts. First, Box and Square emit vertices into a SimpleMesh
 * with the expected positions, normals, texture coordinates and winding. Then, on a test device
 * read back pixel by pixel, the tests check clearScreen's bytes, what a depth-only clear keeps,
 * how the unit square maps a texture onto the viewport, and the create, acquire and release rules
 * for the shared square and box meshes.
 */
#include "GPUTex/DeviceFixture.h"

#include "GPUHelpers/Box.h"
#include "GPUHelpers/GPUHelpers.h"
#include "GPUHelpers/Square.h"
#include "GPUTex/GPUTex.h"
#include "Math/Vector.h"

#include <gtest/gtest.h>

using namespace Quarn;
using namespace Quarn::GPUHelpers;
using Quarn::Math::Vector3f;

namespace {

Vector3f position(const SimpleMesh::Vertex& v) {
    return Vector3f(v.position[0], v.position[1], v.position[2]);
}
Vector3f normal(const SimpleMesh::Vertex& v) {
    return Vector3f(v.normal[0], v.normal[1], v.normal[2]);
}

} // namespace

TEST(Shapes, BoxFacesCarryOutwardNormalsAndInPlaneTextureCoordinates) {
    SimpleMesh mesh;
    mesh.begin(Platform::D3DPT_TRIANGLELIST);
    Box::emit(mesh);
    const std::vector<SimpleMesh::Vertex>& v = mesh.vertices();
    // Six faces of two triangles of three vertices each: 36.
    ASSERT_EQ(v.size(), 36u);
    const Vector3f centre(0.5f, 0.5f, 0.5f);
    for (size_t i = 0; i < v.size(); ++i) {
        Vector3f n = normal(v[i]);
        Vector3f p = position(v[i]);
        EXPECT_FLOAT_EQ(n.length(), 1.0f) << i;
        // On its face, on the outer side of the centre.
        EXPECT_FLOAT_EQ((p - centre).dot(n), 0.5f) << i;
        // v[i - i % 6] is the first vertex of the six-vertex face, so all six must share its
        // normal.
        EXPECT_EQ(normal(v[i - i % 6]), n) << "one normal per face, vertex " << i;
        // (u, v) are the two coordinates in the face's plane, in x, y, z order.
        int axis = n.x() != 0 ? 0 : n.y() != 0 ? 1 : 2;
        float expected[2];
        for (int c = 0, k = 0; c < 3; ++c)
            if (c != axis)
                expected[k++] = p[c];
        EXPECT_EQ(v[i].texCoord[0], expected[0]) << i;
        EXPECT_EQ(v[i].texCoord[1], expected[1]) << i;
        EXPECT_EQ(v[i].texCoord[2], 0.0f);
        EXPECT_EQ(v[i].texCoord[3], 1.0f);
    }
    // Every triangle winds the same way seen from outside, so one cull mode removes the same
    // side of every face.
    for (size_t t = 0; t < 12; ++t) {
        Vector3f a = position(v[3 * t]), b = position(v[3 * t + 1]), c = position(v[3 * t + 2]);
        // With unit legs the edge cross product has length 1; a dot of -1 means it points against
        // the outward normal, the same way for every triangle.
        EXPECT_FLOAT_EQ(cross(b - a, c - a).dot(normal(v[3 * t])), -1.0f) << "triangle " << t;
    }
}

TEST(Shapes, SquareTextureCoordinatesRunDownFromTheTopEdge) {
    SimpleMesh mesh;
    mesh.begin(Platform::D3DPT_TRIANGLELIST);
    Square::emit(mesh);
    ASSERT_EQ(mesh.vertices().size(), 6u);
    for (const SimpleMesh::Vertex& v : mesh.vertices()) {
        EXPECT_EQ(normal(v), Vector3f(0, 0, 1));
        EXPECT_EQ(v.position[2], 0.0f);
        // Positions -1..1 map to u 0..1 from left to right, and v runs from 0 at the top edge (y =
        // 1) to 1 at the bottom.
        EXPECT_EQ(v.texCoord[0], (v.position[0] + 1) / 2);
        EXPECT_EQ(v.texCoord[1], (1 - v.position[1]) / 2);
    }
}

TEST(Shapes, SetTransformRefusesUnknownSlots) {
    // Slot 3 is neither of the known transform slots, so setTransform reaches its assert(false).
    EXPECT_DEATH(setTransform(Math::Matrix4x4::identity(), 3), "\\*\\*ASSERT FAILED\\*\\* false");
}

using ShapesOnDevice = QuarnTest::DeviceFixture;

TEST_F(ShapesOnDevice, ClearScreenWritesTheColourBytesWithAlphaZero) {
    struct Case {
        float r, g, b;
        std::vector<int> bytes;
    } cases[] = {{0.2f, 0.2f, 1.0f, {51, 51, 255, 0}},
                 {0.0f, 0.0f, 0.0f, {0, 0, 0, 0}},
                 {0.999f, 0.5f, 0.1f, {254, 127, 25, 0}}};
    for (const Case& c : cases) {
        clearScreen(c.r, c.g, c.b);
        EXPECT_EQ(backBufferPixel(0, 0), c.bytes);
        EXPECT_EQ(backBufferPixel(63, 63), c.bytes);
    }
}

// A depth-only clear keeps the picture and lets what lies behind the cleared depth be drawn.
TEST_F(ShapesOnDevice, ClearDepthKeepsTheColourAndResetsTheDepth) {
    clearScreen(0.0f, 0.0f, 0.0f);
    // An identity projection makes the translation's z the depth directly, with the square filling
    // the viewport.
    setTransform(Math::Matrix4x4::identity(), TRANSFORM_PROJECTION);
    Square::create();
    // The near square (depth 0.25) in the texture factor's colour, then a far one (0.75).
    device().SetTextureStageState(0, Platform::D3DTSS_COLOROP, Platform::D3DTOP_SELECTARG1);
    device().SetTextureStageState(0, Platform::D3DTSS_COLORARG1, Platform::D3DTA_TFACTOR);
    device().SetTextureStageState(0, Platform::D3DTSS_ALPHAOP, Platform::D3DTOP_SELECTARG1);
    device().SetTextureStageState(0, Platform::D3DTSS_ALPHAARG1, Platform::D3DTA_TFACTOR);
    auto drawAt = [this](float depth, Platform::D3DCOLOR colour) {
        device().SetRenderState(Platform::D3DRS_TEXTUREFACTOR, colour);
        setTransform(Math::Matrix4x4::translation(Math::Vector3f(0, 0, depth)), TRANSFORM_MODELVIEW);
        Square::draw();
    };
    drawAt(0.25f, Platform::D3DCOLOR_ARGB(255, 200, 0, 0));
    drawAt(0.75f, Platform::D3DCOLOR_ARGB(255, 0, 200, 0));
    // The far square fails the depth test against the near one, so red remains.
    EXPECT_EQ(backBufferPixel(10, 10), std::vector<int>({200, 0, 0, 255})) << "the far square is hidden";
    clearDepth();
    EXPECT_EQ(backBufferPixel(10, 10), std::vector<int>({200, 0, 0, 255})) << "the colour is kept";
    drawAt(0.75f, Platform::D3DCOLOR_ARGB(255, 0, 200, 0));
    EXPECT_EQ(backBufferPixel(10, 10), std::vector<int>({0, 200, 0, 255})) << "the depth was cleared";
    Square::release();
}

TEST_F(ShapesOnDevice, UnitSquareCoversTheViewportWithTheFirstPixelRowAtTheTop) {
    // Four quadrant colours; the picture's (0, 0) is its top-left pixel.
    GPUTex::Pixels p(2, 2);
    // Colour i goes to pixel (i % 2, i / 2): red top-left, green top-right, blue bottom-left,
    // white bottom-right.
    const std::uint8_t colours[4][4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            p.at(i % 2, i / 2)[c] = colours[i][c];
    GPUTex tex(p);
    clearScreen(0, 0, 0);
    setTransform(Math::Matrix4x4::identity(), TRANSFORM_PROJECTION);
    setTransform(Math::Matrix4x4::identity(), TRANSFORM_MODELVIEW);
    ASSERT_EQ(device().SetTexture(0, tex.texture()), Platform::D3D_OK);
    Square::create();
    Square::draw();
    Square::release();
    device().SetTexture(0, nullptr);
    struct Case {
        unsigned x, y;
        int colour;
    } cases[] = {{0, 0, 0}, {63, 0, 1}, {0, 63, 2}, {63, 63, 3}, {31, 31, 0}, {32, 32, 3}};
    for (const Case& c : cases) {
        const std::uint8_t* want = colours[c.colour];
        EXPECT_EQ(backBufferPixel(c.x, c.y), std::vector<int>({want[0], want[1], want[2], want[3]}))
            << c.x << "," << c.y;
    }
}

TEST_F(ShapesOnDevice, SharedSquareLivesWhileItHasUsers) {
    EXPECT_EQ(Square::s_Square, nullptr);
    // The first acquire builds the mesh; a second acquire reuses it, and only the release that
    // brings the count to zero frees it.
    Square::acquire();
    SimpleMesh* first = Square::s_Square;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->vertexCount(), 6u);
    EXPECT_EQ(first->primitiveCount(), 2u);
    Square::acquire();
    EXPECT_EQ(Square::s_Square, first);
    Square::release();
    EXPECT_EQ(Square::s_Square, first);
    Square::release();
    EXPECT_EQ(Square::s_Square, nullptr);
    // Releasing with no users left fails the counter assertion.
    EXPECT_DEATH(Square::release(), "s_UsageCounter > 0");
    Box::create();
    EXPECT_EQ(Box::s_Box->vertexCount(), 36u);
    EXPECT_EQ(Box::s_Box->primitiveCount(), 12u);
    // Box keeps no count: a second create while one exists fails its assertion.
    EXPECT_DEATH(Box::create(), "s_Box == NULL");
    Box::release();
    EXPECT_EQ(Box::s_Box, nullptr);
}
