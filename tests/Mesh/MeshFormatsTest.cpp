/*
 * Checks the format registry and three readers through loadTriangleMesh and saveTriangleMesh. The
 * registry picks a plugin from a file name's last extension, ignoring case, and the first plugin
 * registered under a name keeps it. The binary mesh format is tested by round trips and by
 * corrupting bytes built with meshFileBytes, which mirrors the file layout. The OBJ reader is
 * tested on accepted syntax, concave faces and a table of refused lines. Failures run inside
 * fatalMessage and are matched by the start of their message, which must name the file.
 */
#include "Mesh/MeshFormat_mesh.h"
#include "Mesh/TriangleMeshFormatManager.h"
#include "TriangleMeshTestFiles.h"
#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Quarn;
using namespace QuarnTest;
using Math::Vector3f;

namespace {

/// A format that only answers to its extension, to watch the registry's choices.
class ProbeFormat : public Mesh::TriangleMeshFormat_plugin {
public:
    // Saving does nothing and loading yields null, so this plugin can only be looked up, never
    // used to read a mesh.
    explicit ProbeFormat(const char* signature) : m_Signature(signature) {}
    void save(const char*, const Mesh::TriangleMesh&) override {}
    Mesh::TriangleMesh* load(const char*) override { return nullptr; }
    const char* signature() const override { return m_Signature; }

private:
    const char* m_Signature;
};

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Writes the 32-byte record size, the vertex count, each record copied raw, the triangle count,
// then three indices per triangle. All counts and indices are 32-bit ints. A tetrahedron with four
// vertices and four triangles gives 4 + 4 + 128 + 4 + 48 = 188 bytes.
std::string meshFileBytes(const MeshPNT& mesh) {
    std::string bytes;
    appendBytes<std::int32_t>(bytes, 32);
    appendBytes<std::int32_t>(bytes, mesh.numVertices());
    for (int i = 0; i < mesh.numVertices(); ++i)
        bytes.append(static_cast<const char*>(mesh.vertexDataAt(i)), 32);
    appendBytes<std::int32_t>(bytes, mesh.numTriangles());
    for (int t = 0; t < mesh.numTriangles(); ++t)
        for (int c = 0; c < 3; ++c)
            appendBytes<std::int32_t>(bytes, mesh.triangleAt(t)[c]);
    return bytes;
}

} // namespace

TEST(TriangleMeshFormatManagerTest, FirstRegistrationWinsAndLookupIgnoresCase) {
    // These are static so the pointers handed to the process-wide manager stay valid after the
    // test returns. lateMesh reuses the binary format's name, and probeAgain differs from probe
    // only in case.
    static ProbeFormat lateMesh("mesh"), probe("twprobe"), probeAgain("TWPROBE");
    Mesh::TriangleMeshFormatManager& manager = Mesh::TriangleMeshFormatManager::instance();
    manager.registerPlugin(&lateMesh);
    manager.registerPlugin(&probe);
    manager.registerPlugin(&probeAgain);
    // The built-in reader, registered before lateMesh, stays behind "mesh" and is also found under
    // "MESH".
    EXPECT_NE(manager.getPlugin("mesh"), &lateMesh);
    EXPECT_NE(dynamic_cast<Mesh::MeshFormat_mesh*>(manager.getPlugin("MESH")), nullptr);
    // probe came first, so probeAgain's upper-case name does not replace it, and any mix of case
    // finds probe.
    EXPECT_EQ(manager.getPlugin("TwProbe"), &probe);
}

TEST(TriangleMeshFormatManagerTest, FileNamesPickThePluginByTheirLastExtension) {
    MeshFileFolder folder;
    const std::string bytes = meshFileBytes(tetrahedron());
    // Covers an upper-case extension, several dots, and a name containing "obj" whose last part is
    // Mesh; all three must reach the binary reader.
    for (const char* name : {"upper.MESH", "several.dots.in.name.mesh", "obj.looking.obj.Mesh"}) {
        std::string file = folder.write(name, bytes);
        std::unique_ptr<Mesh::TriangleMesh> mesh(Mesh::loadTriangleMesh(file.c_str()));
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_EQ(mesh->numTriangles(), 4) << name;
    }
}

TEST(TriangleMeshFormatManagerTest, NamesWithoutAKnownExtensionAreRefused) {
    struct Case {
        const char* fileName;
        std::string expectedStart;
    } cases[] = {
        {"noextension", "TriangleMesh - Cannot determine file type ('noextension'), file "},
        {"picture.bmp",
         "TriangleMeshFormatManager - Cannot find any plugin for 'bmp' (unknown format), file "},
        {"a.mesh.BAK",
         "TriangleMeshFormatManager - Cannot find any plugin for 'BAK' (unknown format), file "},
        {"trailingdot.", "TriangleMeshFormatManager - Cannot find any plugin for '' (unknown format), file "},
    };
    // Load and save must fail with the same message. A name with no dot is told apart from an
    // unregistered extension. Only the part after the last dot counts, so "a.mesh.BAK" looks for
    // BAK, and a trailing dot looks for the empty name.
    for (const Case& c : cases) {
        std::string load = fatalMessage([&] { delete Mesh::loadTriangleMesh(c.fileName); });
        std::string save = fatalMessage([&] { Mesh::saveTriangleMesh(c.fileName, tetrahedron()); });
        EXPECT_TRUE(startsWith(load, c.expectedStart)) << load;
        EXPECT_TRUE(startsWith(save, c.expectedStart)) << save;
    }
}

TEST(MeshFormatMeshTest, SavedMeshLoadsBackRecordForRecord) {
    MeshFileFolder folder;
    // An offset tetrahedron with one normal changed, so the records are not all alike and a
    // swapped or misplaced record would show.
    MeshPNT original = tetrahedron(Vector3f(1.5f, -2, 3));
    original.vertex(2).m_Normal = Vector3f(0, 0, 1);
    std::string file = folder.path("round.mesh");
    Mesh::saveTriangleMesh(file.c_str(), original);
    std::unique_ptr<Mesh::TriangleMesh> loaded(Mesh::loadTriangleMesh(file.c_str()));
    ASSERT_EQ(loaded->numVertices(), original.numVertices());
    ASSERT_EQ(loaded->numTriangles(), original.numTriangles());
    ASSERT_EQ(loaded->sizeOfVertexData(), 32);
    for (int i = 0; i < original.numVertices(); ++i)
        EXPECT_EQ(std::memcmp(loaded->vertexDataAt(i), original.vertexDataAt(i), 32), 0) << i;
    for (int t = 0; t < original.numTriangles(); ++t)
        EXPECT_EQ(loaded->triangleAt(t), original.triangleAt(t)) << t;
    // The file layout itself: record size, count, records, count, indices.
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // One byte more than the expected 188, so a full read would reveal trailing bytes and a short
    // one a truncated file; the resize keeps only what was read.
    std::string written(4 + 4 + 4 * 32 + 4 + 4 * 12 + 1, '\0');
    written.resize(std::fread(&written[0], 1, written.size(), f));
    std::fclose(f);
    EXPECT_EQ(written, meshFileBytes(original));
}

// A mesh without vertices has no bounding box: its first user would end the process on an
// assertion, without a word about the file.
TEST(TriangleMeshFormatManagerTest, FilesWithoutVerticesAreRefusedByName) {
    // Size 32, zero vertices and zero triangles: a header the reader can parse that still holds no
    // geometry.
    std::string noVertices;
    appendBytes<std::int32_t>(noVertices, 32);
    appendBytes<std::int32_t>(noVertices, 0);
    appendBytes<std::int32_t>(noVertices, 0);
    // points.obj has three v lines but no face. As the OBJ test below shows, mesh vertices come
    // from face corners, so it has none. entity.map is a worldspawn without brushes, and
    // nomodel.proc is only the header.
    struct Case {
        const char* name;
        std::string bytes;
        std::string expectedStart;
    } cases[] = {
        {"empty.mesh", noVertices, "[MeshFormat_mesh::load] - no vertices in '"},
        {"comments.obj", "# exported with nothing in it\n", "[MeshFormat_OBJ::load] - no vertices in '"},
        {"points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", "[MeshFormat_OBJ::load] - no vertices in '"},
        {"entity.map", "Version 2\n{\n\"classname\" \"worldspawn\"\n}\n",
         "MeshFormat_map::load - no vertices in '"},
        {"nomodel.proc", "mapProcFile003\n", "MeshFormat_proc::load - no vertices in '"},
    };
    MeshFileFolder folder;
    for (const Case& c : cases) {
        std::string file = folder.write(c.name, c.bytes);
        ::testing::internal::CaptureStderr(); // the Doom 3 readers' progress lines
        std::string message = fatalMessage([&] { delete Mesh::loadTriangleMesh(file.c_str()); });
        ::testing::internal::GetCapturedStderr();
        // The path and its closing quote must follow the prefix directly.
        EXPECT_TRUE(startsWith(message, c.expectedStart + file + "'")) << c.name << ": " << message;
    }
}

TEST(MeshFormatMeshTest, AMeshWithoutVerticesIsNotWrittenAsAnUnreadableFile) {
    MeshFileFolder folder;
    std::string file = folder.path("empty.mesh");
    // MeshPNT() has no vertices; the save must fail and, as checked next, leave no file behind.
    std::string save = fatalMessage([&] { Mesh::saveTriangleMesh(file.c_str(), MeshPNT()); });
    EXPECT_TRUE(startsWith(save, "[MeshFormat_mesh::save] - the mesh has no vertices (while saving '" + file))
        << save;
    EXPECT_EQ(std::fopen(file.c_str(), "rb"), nullptr);
}

TEST(MeshFormatMeshTest, CorruptFilesAreRefusedByName) {
    const std::string good = meshFileBytes(tetrahedron());
    // Returns a copy of good with one 32-bit int overwritten at the given byte offset.
    auto withInt = [&](std::size_t offset, std::int32_t value) {
        std::string bytes = good;
        std::memcpy(&bytes[offset], &value, 4);
        return bytes;
    };
    // 8 header bytes plus four 32-byte records put the triangle count at byte 136.
    const std::size_t triangleCountAt = 8 + 4 * 32;
    std::string nanPosition = good;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Byte 8 + 32 + 4 is the second float of vertex 1's record, which the expected message treats
    // as part of its position; vertices in messages are numbered from 0.
    std::memcpy(&nanPosition[8 + 32 + 4], &nan, 4);
    struct Case {
        const char* name;
        std::string bytes;
        std::string expectedStart;
    } cases[] = {
        {"size28.mesh", withInt(0, 28), "[MeshFormat_mesh::load] - vertex data size mismatch in file '"},
        {"hugevertices.mesh", withInt(4, 0x7fffffff),
         "[MeshFormat_mesh::load] - vertex count 2147483647 in '"},
        {"negativevertices.mesh", withInt(4, -1), "[MeshFormat_mesh::load] - vertex count -1 in '"},
        {"hugetriangles.mesh", withInt(triangleCountAt, 5),
         "[MeshFormat_mesh::load] - triangle count 5 in '"},
        {"truncated.mesh", good.substr(0, 20), "[MeshFormat_mesh::load] - vertex count 4 in '"},
        {"headeronly.mesh", good.substr(0, 6), "[MeshFormat_mesh::load] - file '"},
        {"badindex.mesh", withInt(triangleCountAt + 4 + 12 + 8, 4),
         "[MeshFormat_mesh::load] - triangle 1 uses vertex 4 but '"},
        {"negativeindex.mesh", withInt(triangleCountAt + 4, -7),
         "[MeshFormat_mesh::load] - triangle 0 uses vertex -7 but '"},
        {"nan.mesh", nanPosition, "[MeshFormat_mesh::load] - vertex 1 has a non-finite position in '"},
    };
    // size 28 contradicts the fixed 32. Triangle count 5 exceeds the four stored. Cutting at 20
    // bytes leaves 12 after the header, too few for four records, and cutting at 6 splits the
    // vertex count itself. badindex sets triangle 1's third index (136 + 4 + 12 + 8) to 4, one
    // past the last vertex; negativeindex sets triangle 0's first index to -7.
    MeshFileFolder folder;
    for (const Case& c : cases) {
        std::string file = folder.write(c.name, c.bytes);
        std::string message = fatalMessage([&] { delete Mesh::loadTriangleMesh(file.c_str()); });
        EXPECT_TRUE(startsWith(message, c.expectedStart)) << c.name << ": " << message;
        EXPECT_NE(message.find(file), std::string::npos) << c.name << ": " << message;
        // Every message also carries the caller's location on its own indented line.
        EXPECT_NE(message.find("\n  [caller] file "), std::string::npos) << message;
    }
}

TEST(MeshFormatMeshTest, FilesThatCannotBeOpenedOrWrittenAreNamed) {
    // The directory does not exist, so opening fails for both load and save.
    std::string load = fatalMessage([] { delete Mesh::loadTriangleMesh("/nonexistent/none.mesh"); });
    EXPECT_TRUE(startsWith(
        load, "[MeshFormat_mesh::load] - file '/nonexistent/none.mesh' not found\n  [caller] file "))
        << load;
    std::string save = fatalMessage([] { Mesh::saveTriangleMesh("/nonexistent/none.mesh", tetrahedron()); });
    EXPECT_TRUE(startsWith(save, "[MeshFormat_mesh::save] - cannot create file '/nonexistent/none.mesh'\n"))
        << save;
}

TEST(MeshFormatMeshTest, RecordsOfAnotherSizeAreNotWrittenAsAnUnreadableFile) {
    // Small holds only a position, 12 bytes, short of the 32-byte records the format fixes.
    struct Small {
        Vector3f m_Position;
    };
    Mesh::TriangleMesh_generic<Small> small(3, 1);
    MeshFileFolder folder;
    std::string file = folder.path("small.mesh");
    std::string save = fatalMessage([&] { Mesh::saveTriangleMesh(file.c_str(), small); });
    EXPECT_TRUE(startsWith(save, "[MeshFormat_mesh::save] - vertex data size 12 is not the 32 bytes"))
        << save;
    EXPECT_EQ(std::fopen(file.c_str(), "rb"), nullptr);
}

TEST(MeshFormatOBJTest, ReadsPositionsTextureCoordinatesNormalsAndFaces) {
    // CRLF endings, the mtllib, o, g, s and usemtl lines, a blank line and a fourth number on a v
    // line must all be accepted without adding geometry.
    const std::string text = "# a quad and a triangle sharing corners\r\n"
                             "mtllib box.mtl\r\n"
                             "o quad\n"
                             "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0 1.0\n"
                             "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                             "vn 0 0 1\n"
                             "g side\ns off\nusemtl crate\n"
                             "\n"
                             "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
                             "f -4/-4/-1 -2/-2/-1 -1/-1/-1\n"
                             "f 1//1 2 3\n";
    MeshFileFolder folder;
    std::string file = folder.write("quad.obj", text);
    std::unique_ptr<Mesh::TriangleMesh> loaded(Mesh::loadTriangleMesh(file.c_str()));
    auto* mesh = dynamic_cast<MeshPNT*>(loaded.get());
    ASSERT_NE(mesh, nullptr);
    // Four textured corners, then 1//1, 2 and 3 without texture as three more.
    ASSERT_EQ(mesh->numVertices(), 7);
    ASSERT_EQ(mesh->numTriangles(), 4);
    // The quad splits into 0 1 2 and 0 2 3. The second face names the same corners with negative
    // indices counted back from the last element read: -4 is vertex 1, and -1 is vertex 4 and
    // normal 1. Its position/texture/normal triples match, so it reuses 0, 2 and 3. The third
    // face's corners give different parts, so they become 4, 5 and 6.
    const int expected[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 2, 3}, {4, 5, 6}};
    for (int t = 0; t < 4; ++t)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(mesh->triangleAt(t)[c], expected[t][c]) << t << "," << c;
    EXPECT_APPROX(mesh->vertexAt(2), Vector3f(1, 1, 0), 0.0f);
    EXPECT_APPROX(mesh->vertex(3).m_TexCoord, Math::Vector2f(0, 1), 0.0f);
    EXPECT_APPROX(mesh->vertex(3).m_Normal, Vector3f(0, 0, 1), 0.0f);
    EXPECT_APPROX(mesh->vertex(4).m_Normal, Vector3f(0, 0, 1), 0.0f);
    // A corner given without a normal index gets a zero normal.
    EXPECT_APPROX(mesh->vertex(5).m_Normal, Vector3f(0, 0, 0), 0.0f);
}

// An arrowhead whose notch is the face's second corner: a fan from the first corner would lay
// a triangle over the notch, outside the face, and the areas would add up to 12, not 4.
TEST(MeshFormatOBJTest, ConcaveFacesAreCoveredExactly) {
    const std::string text = "v 0 0 0\nv 4 0 0\nv 1 1 0\nv 0 4 0\n"
                             "f 2 3 4 1\n";
    MeshFileFolder folder;
    std::string file = folder.write("arrowhead.obj", text);
    std::unique_ptr<Mesh::TriangleMesh> mesh(Mesh::loadTriangleMesh(file.c_str()));
    ASSERT_EQ(mesh->numTriangles(), 2);
    float area = 0;
    for (int t = 0; t < 2; ++t) {
        const Math::Tuple3i& tri = mesh->triangleAt(t);
        const Vector3f a = mesh->vertexAt(tri[0]), b = mesh->vertexAt(tri[1]), c = mesh->vertexAt(tri[2]);
        const Vector3f n = Math::cross(b - a, c - a);
        // Each triangle must keep the face's turn, so its normal points along +z.
        EXPECT_GT(n.z(), 0.0f) << "triangle " << t << " turns against the face";
        area += 0.5f * n.length();
    }
    EXPECT_NEAR(area, 4.0f, 1e-5f);
}

// Scanned and exported meshes often carry a colour after each position.
TEST(MeshFormatOBJTest, VertexColoursAfterThePositionAreSkipped) {
    // Six numbers are x y z plus a colour, and four are x y z w; only the first three become the
    // position.
    const std::string text = "v 0 0 0 1 0 0\nv 2 0 0 0 1 0\nv 0 3 0 0 0 1\nv 0 0 4 1.0\n"
                             "f 1 2 3\nf 1 2 4\n";
    MeshFileFolder folder;
    std::string file = folder.write("coloured.obj", text);
    std::unique_ptr<Mesh::TriangleMesh> mesh(Mesh::loadTriangleMesh(file.c_str()));
    ASSERT_EQ(mesh->numVertices(), 4);
    ASSERT_EQ(mesh->numTriangles(), 2);
    const Vector3f expected[4] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}};
    for (int i = 0; i < 4; ++i)
        EXPECT_APPROX(mesh->vertexAt(i), expected[i], 0.0f);
}

TEST(MeshFormatOBJTest, HostileLinesBecomeErrorsNamingFileAndLine) {
    const std::string points = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\n";
    struct Case {
        const char* name;
        std::string text;
        std::string expectedStart;
    } cases[] = {
        {"keyword.obj", points + "bogus 1 2 3\n",
         "[MeshFormat_OBJ::load] - cannot understand string 'bogus 1 2 3', line 5"},
        {"shortv.obj", "v 1 2\n", "[MeshFormat_OBJ::load] - cannot understand string 'v 1 2', line 1"},
        {"longv.obj", "v 1 2 3 4 5\n",
         "[MeshFormat_OBJ::load] - cannot understand string 'v 1 2 3 4 5', line 1"},
        {"longerv.obj", "v 1 2 3 4 5 6 7\n",
         "[MeshFormat_OBJ::load] - cannot understand string 'v 1 2 3 4 5 6 7', line 1"},
        {"word.obj", "v 1 two 3\n", "[MeshFormat_OBJ::load] - cannot understand string 'v 1 two 3', line 1"},
        {"slashes.obj", points + "f 1/1/1/1 2 3\n", "[MeshFormat_OBJ::load] - cannot understand string"},
        {"letters.obj", points + "f 1 2x 3\n",
         "[MeshFormat_OBJ::load] - cannot understand string 'f 1 2x 3', line 5"},
        {"overflow.obj", points + "f 1 2 99999999999999999999\n",
         "[MeshFormat_OBJ::load] - cannot understand string"},
        {"twocorners.obj", points + "f 1 2\n",
         "[MeshFormat_OBJ::load] - a face needs three corners or more, 2 given in '"},
        {"far.obj", points + "f 1 2 4\n",
         "[MeshFormat_OBJ::load] - vertex index 4 out of range (3 read so far) in '"},
        {"zero.obj", points + "f 0 1 2\n",
         "[MeshFormat_OBJ::load] - vertex index 0 out of range (3 read so far) in '"},
        {"back.obj", points + "f -4 1 2\n",
         "[MeshFormat_OBJ::load] - vertex index -4 out of range (3 read so far) in '"},
        {"ahead.obj", "f 1 2 3\n" + points,
         "[MeshFormat_OBJ::load] - vertex index 1 out of range (0 read so far) in '"},
        {"uv.obj", points + "f 1/2 2/1 3/1\n",
         "[MeshFormat_OBJ::load] - texture coordinate index 2 out of range (1 read so far) in '"},
        {"normal.obj", points + "f 1//1 2 3\n",
         "[MeshFormat_OBJ::load] - normal index 1 out of range (0 read so far) in '"},
        {"nan.obj", "v 0 nan 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
         "[MeshFormat_OBJ::load] - vertex 0 has a non-finite position in '"},
    };
    // v lines with 2, 5 or 7 numbers are refused, while 3, 4 and 6 load in the tests above.
    // Indices count from 1, negative ones count back, and each face is checked against what
    // precedes it, so a face before any v sees 0 read. A corner with four parts, letters, or a
    // number too big for an int is not understood.
    MeshFileFolder folder;
    for (const Case& c : cases) {
        std::string file = folder.write(c.name, c.text);
        std::string message = fatalMessage([&] { delete Mesh::loadTriangleMesh(file.c_str()); });
        EXPECT_TRUE(startsWith(message, c.expectedStart)) << c.name << ": " << message;
        EXPECT_NE(message.find(file), std::string::npos) << c.name << ": " << message;
    }
}

TEST(MeshFormatOBJTest, MissingFilesAndSavingAreRefused) {
    std::string load = fatalMessage([] { delete Mesh::loadTriangleMesh("/nonexistent/none.obj"); });
    EXPECT_TRUE(startsWith(load, "[MeshFormat_OBJ::load] - file '/nonexistent/none.obj' not found\n"))
        << load;
    // Saving in OBJ is refused for any mesh, with a message marking it not yet implemented.
    std::string save = fatalMessage([] { Mesh::saveTriangleMesh("any.obj", tetrahedron()); });
    EXPECT_TRUE(
        startsWith(save, "MeshFormat_OBJ::save - Sorry, cannot save in OBJ format (NYI)\n  [caller] file "))
        << save;
}
