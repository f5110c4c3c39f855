/*
 * Checks the Doom 3 map and proc readers through the generic loadTriangleMesh entry point, which
 * picks the reader by the file's extension. Helpers build each input text in memory and
 * MeshFileFolder writes it to a file. A test then either inspects the loaded mesh's triangles,
 * bounding box, areas and vertex records, or runs the load inside fatalMessage and matches the
 * start of the error text. The readers print progress to stderr, so every load is wrapped in a
 * capture that is checked or dropped. Tables of refused inputs go through expectFailures, which
 * also demands that the message quote the file's path.
 */
#include "Mesh/TriangleMeshFormatManager.h"
#include "TriangleMeshTestFiles.h"
#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace Quarn;
using namespace QuarnTest;
using Math::Vector3f;

namespace {

// Only the first prefix.size() characters of text are compared, so a text shorter than prefix
// fails the match instead of reading past its end.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Builds one brushDef3 side line: the given plane, a two-row texture matrix, a material name and
// three trailing zeros. The indent and newline let callers join sides freely.
std::string side(const char* plane) {
    return std::string("  ") + plane + " ( ( 0.0625 0 0 ) ( 0 0.0625 0 ) ) \"textures/common/box\" 0 0 0\n";
}

/// The box [-8, 8] x [-8, 8] x [0, 16] as one brush, a patch beside it and a light entity.
std::string boxMap() {
    return "Version 2\n// entity 0\n{\n\"classname\" \"worldspawn\"\n// primitive 0\n{\n brushDef3\n {\n" +
           side("( 0 0 -1 0 )") + side("( 0 0 1 -16 )") + side("( 0 -1 0 -8 )") + side("( 1 0 0 -8 )") +
           side("( 0 1 0 -8 )") + side("( -1 0 0 -8 )") +
           " }\n}\n/* primitive 1 */\n{\n patchDef2\n {\n  \"textures/common/patch\"\n  ( 3 3 0 0 0 )\n  (\n"
           "   ( ( 0 0 0 0 0 ) ( 0 1 0 0 0 ) ( 0 2 0 0 0 ) )\n"
           "   ( ( 1 0 0 0 0 ) ( 1 1 0 0 0 ) ( 1 2 0 0 0 ) )\n"
           "   ( ( 2 0 0 0 0 ) ( 2 1 0 0 0 ) ( 2 2 0 0 0 ) )\n  )\n }\n}\n}\n"
           "{\n\"classname\" \"light\"\n\"origin\" \"0 0 100\"\n}\n";
}

/// Two surfaces of one area model: a unit square (two triangles) and one triangle, with the
/// blocks the proc reader skips around them.
std::string boxProc() {
    // Each vertex is eight numbers: position, texture coordinate, then normal. So ( 0 0 5 0.5 0.25
    // 1 0 0 ) is the point (0, 0, 5) with texture (0.5, 0.25) and normal (1, 0, 0). Surface 1
    // leaves out the spaces around its parentheses to exercise tokenising, and its indices count
    // from its own first vertex.
    return "mapProcFile003\n\n"
           "model { /* name = */ \"_area0\" /* numSurfaces = */ 2\n\n"
           "/* surface 0 */ { \"textures/base/floor\" /* numVerts = */ 4 /* numIndexes = */ 6\n"
           "( 0 0 0 0 0 0 0 1 ) ( 1 0 0 1 0 0 0 1 ) ( 1 1 0 1 1 0 0 1 ) ( 0 1 0 0 1 0 0 1 ) \n"
           "0 1 2 0 2 3 \n}\n\n"
           "/* surface 1 */ { \"textures/base/wall\" /* numVerts = */ 3 /* numIndexes = */ 3\n"
           "(0 0 5 0.5 0.25 1 0 0)(0 1 5 0 0 1 0 0)(0 0 6 0 0 1 0 0)\n2 1 0\n}\n\n}\n\n"
           "interAreaPortals { /* numAreas = */ 1 /* numIAP = */ 0\n}\n"
           "nodes { /* numNodes = */ 1\n/* node 0 */ ( 1 0 0 0 ) -1 -1\n}\n"
           "shadowModel { /* name = */ \"_prelight_light\"\n/* numVerts = */ 0 /* noCaps = */ 0 }\n";
}

/// The box [-1, 1]^3 as one proc surface: four vertices and two triangles per side, wound
/// counter-clockwise seen from outside, with the side's normal and a texture corner each.
std::string cubeProc() {
    std::string verts, indices;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = 1; sign >= -1; sign -= 2) {
            // Each side owns four consecutive vertices starting at four times its side number,
            // with the + side of an axis before the - side; axis 1 with sign -1 starts at (1 * 2 +
            // 1) * 4 = 12.
            const int base = (axis * 2 + (sign < 0)) * 4;
            const int order[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int k = 0; k < 4; ++k) {
                // On the - side the corners are walked backwards, which mirrors the winding so
                // both sides of an axis turn counter-clockwise seen from outside. For axis 0, sign
                // +1, the corners (1,-1,-1), (1,1,-1), (1,1,1) give the cross product (4, 0, 0),
                // pointing out along +x.
                const int* uv = order[sign > 0 ? k : 3 - k];
                float p[3], n[3] = {0, 0, 0};
                // The side's own coordinate is fixed at plus or minus 1, and the next two axes,
                // taken cyclically, get the corner's pair. This keeps the (u, v) frame
                // right-handed for every axis.
                p[axis] = static_cast<float>(sign);
                p[(axis + 1) % 3] = static_cast<float>(uv[0]);
                p[(axis + 2) % 3] = static_cast<float>(uv[1]);
                n[axis] = static_cast<float>(sign);
                char line[128];
                // The texture coordinate is 0 or 1 depending on the corner's signs, printed with
                // %d from the comparison results.
                std::snprintf(line, sizeof line, "( %g %g %g %d %d %g %g %g ) ", p[0], p[1], p[2], uv[0] > 0,
                              uv[1] > 0, n[0], n[1], n[2]);
                verts += line;
            }
            for (int i : {0, 1, 2, 0, 2, 3})
                indices += std::to_string(base + i) + " ";
        }
    // Declares 24 vertices and 36 indices: six sides, each with four corners and two triangles.
    return "mapProcFile003\nmodel { \"_area0\" 1\n{ \"textures/crate\" 24 36\n" + verts + "\n" + indices +
           "\n}\n}\n";
}

// One refused input: the file name to write it under, its text, and the prefix the fatal message
// must start with.
struct FailureCase {
    const char* name;
    std::string text;
    std::string expectedStart;
};

// Each case gets its own file in one folder. Stderr is captured and dropped because the readers
// print progress before they fail. Besides starting with the prefix, the message must contain the
// path in single quotes, naming the bad file.
void expectFailures(const std::vector<FailureCase>& cases) {
    MeshFileFolder folder;
    for (const FailureCase& c : cases) {
        std::string file = folder.write(c.name, c.text);
        ::testing::internal::CaptureStderr();
        std::string message = fatalMessage([&] { delete Mesh::loadTriangleMesh(file.c_str()); });
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(startsWith(message, c.expectedStart)) << c.name << ": " << message;
        EXPECT_NE(message.find("'" + file + "'"), std::string::npos) << c.name << ": " << message;
    }
}

} // namespace

TEST(MeshFormatMapTest, BoxBrushLoadsIntoTwelveOutwardTriangles) {
    MeshFileFolder folder;
    std::string file = folder.write("box.map", boxMap());
    ::testing::internal::CaptureStderr();
    std::unique_ptr<Mesh::TriangleMesh> mesh(Mesh::loadTriangleMesh(file.c_str()));
    const std::string progress = ::testing::internal::GetCapturedStderr();
    // The progress output is a bracketed bar ended by a newline, then a note that the one patch
    // was left out.
    EXPECT_TRUE(startsWith(progress, "Doom3 map file: [")) << progress;
    EXPECT_NE(progress.find("]\n"), std::string::npos) << progress;
    EXPECT_NE(progress.find("1 patches not converted"), std::string::npos) << progress;

    // Twelve triangles, two per side, also shows that neither the patch nor the light entity added
    // geometry.
    ASSERT_EQ(mesh->numTriangles(), 12);
    EXPECT_APPROX(mesh->bboxMin(), Vector3f(-8, -8, 0), 1e-4f);
    EXPECT_APPROX(mesh->bboxMax(), Vector3f(8, 8, 16), 1e-4f);
    const Vector3f centre(0, 0, 8);
    float area = 0;
    for (int t = 0; t < mesh->numTriangles(); ++t) {
        const Math::Tuple3i& tri = mesh->triangleAt(t);
        const Vector3f a = mesh->vertexAt(tri[0]), b = mesh->vertexAt(tri[1]), c = mesh->vertexAt(tri[2]);
        // The cross product's length is twice the triangle's area, and its direction follows the
        // corner order.
        const Vector3f n = Math::cross(b - a, c - a);
        area += 0.5f * n.length();
        // Pointing away from the box centre (0, 0, 8) means the corners turn counter-clockwise
        // seen from outside.
        EXPECT_GT(n.dot((a + b + c) / 3.0f - centre), 0.0f) << "triangle " << t << " faces inwards";
        // The first corner's stored normal must equal the triangle's own unit normal.
        const auto* record = static_cast<const Mesh::TriangleMeshVertex*>(mesh->vertexDataAt(tri[0]));
        EXPECT_APPROX(record->m_Normal, n.normalized(), 1e-5f);
        for (int k = 0; k < 3; ++k) {
            const Vector3f p = mesh->vertexAt(tri[k]);
            // Every corner lies on the box's surface.
            const bool onSide = std::abs(std::abs(p.x()) - 8) < 1e-3f ||
                                std::abs(std::abs(p.y()) - 8) < 1e-3f || std::abs(p.z()) < 1e-3f ||
                                std::abs(p.z() - 16) < 1e-3f;
            EXPECT_TRUE(onSide) << p.x() << " " << p.y() << " " << p.z();
        }
    }
    // Six sides of 16 by 16 give 1536; a side covered twice or left with a hole would change the
    // sum.
    EXPECT_NEAR(area, 6 * 16 * 16, 1e-2f);
}

TEST(MeshFormatMapTest, MalformedMapsAreErrorsNamingTheFile) {
    std::string tooManySides = "{\n{\nbrushDef3\n{\n";
    // Repeats one side 301 times in a single brush, a side count the reader refuses.
    for (int i = 0; i < 301; ++i)
        tooManySides += side("( 0 0 1 -16 )");
    tooManySides += "}\n}\n}\n";
    const std::string head = "{\n{\nbrushDef3\n{\n";
    // In order: the text cut off inside the light entity, an unknown primitive keyword, a plane
    // with a zero normal, a NaN coefficient, a word where the distance belongs, too many sides, a
    // block comment and a quoted string that never end, and a closing brace with nothing open.
    expectFailures({
        {"open.map", boxMap().substr(0, boxMap().size() - 3),
         "MeshFormat_map::load - error in file\n  file '"},
        {"kind.map", "{\n{\nbrushDef7\n{\n}\n}\n}\n", "MeshFormat_map::load - error in file\n  file '"},
        {"zero.map", head + side("( 0 0 0 -16 )") + "}\n}\n}\n",
         "MeshFormat_map::load - error in file\n  file '"},
        {"nan.map", head + side("( 0 0 nan -16 )") + "}\n}\n}\n",
         "MeshFormat_map::load - error in file\n  file '"},
        {"word.map", head + side("( 0 0 1 x )") + "}\n}\n}\n",
         "MeshFormat_map::load - error in file\n  file '"},
        {"sides.map", tooManySides, "MeshFormat_map::load - error in file\n  file '"},
        {"comment.map", "{ /* never closed", "MeshFormat_map::load - error in file\n  file '"},
        {"string.map", "{ \"classname", "MeshFormat_map::load - error in file\n  file '"},
        {"stray.map", "}", "MeshFormat_map::load - error in file\n  file '"},
    });
}

TEST(MeshFormatMapTest, LineOfTheErrorIsReported) {
    MeshFileFolder folder;
    std::string file =
        folder.write("line.map", "Version 2\n{\n\"classname\" \"worldspawn\"\n{\nbrushDef3\n{\n"
                                 "( 0 0 1 oops ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"m\" 0 0 0\n}\n}\n}\n");
    ::testing::internal::CaptureStderr();
    std::string message = fatalMessage([&] { delete Mesh::loadTriangleMesh(file.c_str()); });
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(startsWith(message, "MeshFormat_map::load - error in file\n  file '" + file +
                                        "', line 7: expected a number, found 'oops'\n  [caller] file "))
        << message;
}

TEST(MeshFormatProcTest, ModelSurfacesLoadIntoTheirTriangles) {
    MeshFileFolder folder;
    std::string file = folder.write("box.proc", boxProc());
    ::testing::internal::CaptureStderr();
    std::unique_ptr<Mesh::TriangleMesh> loaded(Mesh::loadTriangleMesh(file.c_str()));
    const std::string progress = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(startsWith(progress, "Doom3 proc file: [")) << progress;
    // Proc files load as MeshPNT, whose vertex records hold position, normal and texture
    // coordinate.
    auto* mesh = dynamic_cast<MeshPNT*>(loaded.get());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->numVertices(), 7);
    ASSERT_EQ(mesh->numTriangles(), 3);
    // Surface 1's indices 2 1 0 become 6 5 4, shifted past the four vertices of surface 0.
    const int expected[3][3] = {{0, 1, 2}, {0, 2, 3}, {6, 5, 4}};
    for (int t = 0; t < 3; ++t)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(mesh->triangleAt(t)[c], expected[t][c]);
    EXPECT_APPROX(mesh->vertexAt(2), Vector3f(1, 1, 0), 0.0f);
    EXPECT_APPROX(mesh->vertex(4).m_TexCoord, Math::Vector2f(0.5f, 0.25f), 0.0f);
    EXPECT_APPROX(mesh->vertex(4).m_Normal, Vector3f(1, 0, 0), 0.0f);
    // Only surface 1 reaches z = 6, so the box spans both surfaces.
    EXPECT_APPROX(mesh->bboxMax(), Vector3f(1, 1, 6), 0.0f);
}

TEST(MeshFormatProcTest, BoxModelLoadsIntoTwelveOutwardTriangles) {
    MeshFileFolder folder;
    std::string file = folder.write("cube.proc", cubeProc());
    ::testing::internal::CaptureStderr();
    std::unique_ptr<Mesh::TriangleMesh> loaded(Mesh::loadTriangleMesh(file.c_str()));
    ::testing::internal::GetCapturedStderr();
    auto* mesh = dynamic_cast<MeshPNT*>(loaded.get());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->numVertices(), 24);
    ASSERT_EQ(mesh->numTriangles(), 12);
    EXPECT_APPROX(mesh->bboxMin(), Vector3f(-1, -1, -1), 0.0f);
    EXPECT_APPROX(mesh->bboxMax(), Vector3f(1, 1, 1), 0.0f);
    float area = 0;
    for (int t = 0; t < 12; ++t) {
        const Math::Tuple3i& tri = mesh->triangleAt(t);
        const Vector3f a = mesh->vertexAt(tri[0]), b = mesh->vertexAt(tri[1]), c = mesh->vertexAt(tri[2]);
        const Vector3f n = Math::cross(b - a, c - a);
        area += 0.5f * n.length();
        // Each triangle faces out, along the normal the file gives its corners.
        EXPECT_APPROX(n.normalized(), mesh->vertex(tri[0]).m_Normal, 1e-6f) << t;
        // The cube is centred on the origin, so a + b + c, three times the centroid, points
        // outward from the centre.
        EXPECT_GT(n.dot(a + b + c), 0.0f) << t;
    }
    // Six sides of 2 by 2 give 24.
    EXPECT_NEAR(area, 24.0f, 1e-5f);
}

TEST(MeshFormatProcTest, MalformedProcFilesAreErrorsNamingTheFile) {
    // A one-surface model cut off right after its material, so each case appends its own counts
    // and data.
    const std::string model = "mapProcFile003\nmodel { \"m\" 1\n{ \"mat\" ";
    // A valid surface header with three vertices, leaving only the indices to vary.
    const std::string triangle = "3 3 (0 0 0 0 0 0 0 1)(1 0 0 0 0 0 0 1)(0 1 0 0 0 0 0 1) ";
    // The cases cover a wrong header version and an unknown top-level block. Vertex and surface
    // counts that are far too large or negative get their own message naming the count. An index
    // count of 4, which is not a multiple of three, fails with the generic error. So do indices 3
    // and -1, which fall outside the three vertices, a file ending mid-list, and a skipped block
    // whose braces never balance.
    expectFailures({
        {"header.proc", "mapProcFile002\n", "MeshFormat_proc::load - error in file\n  file '"},
        {"block.proc", "mapProcFile003\nlights { }\n", "MeshFormat_proc::load - error in file\n  file '"},
        {"verts.proc", model + "2000000000 3 }\n}\n",
         "[MeshFormat_proc::load] - vertex count 2000000000 in '"},
        {"negative.proc", model + "-1 0 }\n}\n", "[MeshFormat_proc::load] - vertex count -1 in '"},
        {"surfaces.proc", "mapProcFile003\nmodel { \"m\" 99999 }\n",
         "[MeshFormat_proc::load] - surface count 99999 in '"},
        {"indexes.proc", model + "3 4 (0 0 0 0 0 0 0 1)(1 0 0 0 0 0 0 1)(0 1 0 0 0 0 0 1) 0 1 2 0 }\n}\n",
         "MeshFormat_proc::load - error in file\n  file '"},
        {"range.proc", model + triangle + "0 1 3 }\n}\n", "MeshFormat_proc::load - error in file\n  file '"},
        {"below.proc", model + triangle + "0 -1 2 }\n}\n", "MeshFormat_proc::load - error in file\n  file '"},
        {"short.proc", model + triangle + "0 1", "MeshFormat_proc::load - error in file\n  file '"},
        {"skip.proc", "mapProcFile003\nnodes { { { }\n", "MeshFormat_proc::load - error in file\n  file '"},
    });
}

TEST(MeshFormatDoom3Test, MissingFilesAndSavingAreRefused) {
    struct Case {
        const char* fileName;
        std::string loadStart, saveStart;
    } cases[] = {
        {"/nonexistent/none.map", "MeshFormat_map::load - cannot open file '/nonexistent/none.map'\n",
         "MeshFormat_map::save - Sorry, cannot save in map format\n"},
        {"/nonexistent/none.proc", "MeshFormat_proc::load - cannot open file '/nonexistent/none.proc'\n",
         "MeshFormat_proc::save - Sorry, cannot save in map format\n"},
    };
    for (const Case& c : cases) {
        // The path lies in a directory that does not exist, so the open fails with the path named.
        // Saving is refused for both extensions whatever the mesh, so any mesh serves.
        std::string load = fatalMessage([&] { delete Mesh::loadTriangleMesh(c.fileName); });
        std::string save = fatalMessage([&] { Mesh::saveTriangleMesh(c.fileName, tetrahedron()); });
        EXPECT_TRUE(startsWith(load, c.loadStart)) << load;
        EXPECT_TRUE(startsWith(save, c.saveStart)) << save;
    }
}
