/*
 * Checks the generic triangle mesh through MeshPNT and the tetrahedron helper. The tests cover
 * bounding boxes that follow position edits, centerOn, deep clones, the record layout,
 * reduceNumVertices, bounds checks, weld, and the assertions that end the process on misuse.
 */
#include "Mesh/TriangleMesh_generic.h"
#include "TriangleMeshTestFiles.h"
#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Quarn;
using Math::Vector3f;
using QuarnTest::MeshPNT;
using QuarnTest::tetrahedron;

TEST(TriangleMeshTest, BoundingBoxFollowsEditsOfThePositions) {
    // The tetrahedron's corners span a unit box from the given offset, so the minimum is the
    // offset and the maximum is the offset plus (1, 1, 1).
    MeshPNT mesh = tetrahedron(Vector3f(2, 3, 4));
    EXPECT_APPROX(mesh.bboxMin(), Vector3f(2, 3, 4), 0.0f);
    EXPECT_APPROX(mesh.bboxMax(), Vector3f(3, 4, 5), 0.0f);
    // A box cached before an edit must not be reported after it.
    mesh.vertexAt(3) = Vector3f(2, 3, 10);
    EXPECT_APPROX(mesh.bboxMax(), Vector3f(3, 4, 10), 0.0f);
    // An edit through vertex(i).m_Position must refresh the box just as one through vertexAt does.
    mesh.vertex(0).m_Position = Vector3f(-1, 3, 4);
    EXPECT_APPROX(mesh.bboxMin(), Vector3f(-1, 3, 4), 0.0f);
}

TEST(TriangleMeshTest, CenterOnMovesTheBoxCentreAndKeepsTheShape) {
    const Vector3f targets[] = {{0, 0, 0}, {5, -2, 0.5f}, {-100, 0, 100}};
    for (const Vector3f& target : targets) {
        MeshPNT mesh = tetrahedron(Vector3f(7, 8, 9));
        // Each target becomes the box centre, while the (1,1,1) size and the edge from vertex 0 to
        // 1 stay, so the move is a pure shift.
        mesh.centerOn(target);
        EXPECT_APPROX(mesh.bboxCenter(), target, 1e-5f);
        EXPECT_APPROX(mesh.bboxMax() - mesh.bboxMin(), Vector3f(1, 1, 1), 1e-5f);
        EXPECT_APPROX(mesh.vertexAt(1) - mesh.vertexAt(0), Vector3f(1, 0, 0), 1e-5f);
    }
}

TEST(TriangleMeshTest, CloneIsADeepCopyOfTheSameType) {
    MeshPNT mesh = tetrahedron();
    std::unique_ptr<Mesh::TriangleMesh> copy(mesh.clone());
    ASSERT_NE(dynamic_cast<MeshPNT*>(copy.get()), nullptr);
    copy->vertexAt(0) = Vector3f(9, 9, 9);
    // Only the copy is edited; the original's vertex 0 and first index must stay as they were.
    copy->triangleAt(0)[0] = 3;
    EXPECT_APPROX(mesh.vertexAt(0), Vector3f(0, 0, 0), 0.0f);
    EXPECT_EQ(mesh.triangleAt(0)[0], 0);
    EXPECT_EQ(copy->numVertices(), 4);
    // A MeshPNT vertex record takes 32 bytes.
    EXPECT_EQ(copy->sizeOfVertexData(), 32);
    EXPECT_APPROX(copy->bboxMax(), Vector3f(9, 9, 9), 0.0f);
}

TEST(TriangleMeshTest, VertexDataAndPositionAreTheSameRecord) {
    MeshPNT mesh = tetrahedron();
    const char* base = static_cast<const char*>(mesh.vertexDataAt(0));
    // Records lie back to back, sizeOfVertexData apart, with the position at the start of each;
    // triangles lie 12 bytes apart.
    EXPECT_EQ(static_cast<const void*>(&mesh.vertexAt(2)), base + 2 * mesh.sizeOfVertexData());
    EXPECT_EQ(reinterpret_cast<const char*>(&mesh.triangleAt(1)) -
                  reinterpret_cast<const char*>(&mesh.triangleAt(0)),
              12);
}

TEST(TriangleMeshTest, ReduceKeepsTheFirstRecords) {
    MeshPNT mesh = tetrahedron();
    // Vertices 0 and 1 keep all their fields, and the box is recomputed from them, so the maximum
    // falls to (1, 0, 0).
    mesh.reduceNumVertices(2);
    ASSERT_EQ(mesh.numVertices(), 2);
    EXPECT_APPROX(mesh.vertexAt(1), Vector3f(1, 0, 0), 0.0f);
    EXPECT_EQ(mesh.vertex(1).m_TexCoord.x(), 0.25f);
    EXPECT_APPROX(mesh.bboxMax(), Vector3f(1, 0, 0), 0.0f);
    mesh.reduceNumVertices(0);
    EXPECT_EQ(mesh.numVertices(), 0);
}

TEST(TriangleMeshTest, IndicesAreBoundsTested) {
    MeshPNT mesh = tetrahedron();
    // fatalMessage runs the call and returns the fatal text. Index 4 is one past the four
    // vertices, and -1 is below zero.
    EXPECT_NE(QuarnTest::fatalMessage([&] { mesh.vertexAt(4); }).find("access out of bounds"),
              std::string::npos);
    EXPECT_NE(QuarnTest::fatalMessage([&] { mesh.triangleAt(-1); }).find("access out of bounds"),
              std::string::npos);
    // allocate is refused on a mesh that already has storage.
    EXPECT_NE(QuarnTest::fatalMessage([&] { mesh.allocate(1, 1); }).find("already initialized"),
              std::string::npos);
}

TEST(TriangleMeshTest, WeldMergesEqualRecordsAndDropsUnusedAndCollapsedOnes) {
    // Two triangles of a quad with the shared edge duplicated, one unused vertex, and a
    // triangle that collapses once its duplicates merge.
    MeshPNT mesh(7, 3);
    // Vertices 0 and 4 share (0,0,0), 2 and 3 share (1,1,0), and 6 is in no triangle. After
    // merging, the third triangle {0, 4, 2} becomes {0, 0, 2} and is dropped, leaving 4 vertices
    // and 2 triangles.
    const Vector3f p[7] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {0, 1, 0}, {5, 5, 5}};
    for (int i = 0; i < 7; ++i)
        mesh.vertex(i).m_Position = p[i];
    const int tris[3][3] = {{0, 1, 2}, {4, 3, 5}, {0, 4, 2}};
    for (int t = 0; t < 3; ++t)
        for (int c = 0; c < 3; ++c)
            mesh.triangleAt(t)[c] = tris[t][c];
    mesh.weld();
    ASSERT_EQ(mesh.numVertices(), 4);
    ASSERT_EQ(mesh.numTriangles(), 2);
    // Each remaining corner must still point at its old position, which shows the merged indices
    // were remapped.
    for (int t = 0; t < 2; ++t)
        for (int c = 0; c < 3; ++c)
            EXPECT_APPROX(mesh.vertexAt(mesh.triangleAt(t)[c]), p[tris[t][c]], 0.0f) << t << "," << c;
    // The unused (5, 5, 5) no longer widens the box.
    EXPECT_APPROX(mesh.bboxMax(), Vector3f(1, 1, 0), 0.0f);
}

TEST(TriangleMeshDeathTest, MisuseEndsTheProcessWithTheAssertionLine) {
    // Growing 4 vertices to 5 fails new_size <= m_Size, and on an empty mesh bboxMin fails
    // mins.allLteq(maxs); each exits with code 255.
    EXPECT_EXIT(
        {
            MeshPNT mesh = tetrahedron();
            mesh.reduceNumVertices(5);
        },
        ::testing::ExitedWithCode(255), "\\*\\*ASSERT FAILED\\*\\* new_size <= m_Size");
    EXPECT_EXIT(
        {
            MeshPNT empty;
            empty.bboxMin();
        },
        ::testing::ExitedWithCode(255), "\\*\\*ASSERT FAILED\\*\\* mins.allLteq\\(maxs\\)");
}
