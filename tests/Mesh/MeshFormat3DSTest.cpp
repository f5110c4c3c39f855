/*
 * Tests the 3DS loader, reached through the format manager, with files written by lib3ds itself or
 * from fixed byte strings. write3DS builds scenes of shifted triangles. The tests check that all
 * meshes merge into one mesh with texture coordinates, and that each error message starts with a
 * known text naming the file, as captured by fatalMessage. The hostile-file test loads a file that
 * crashes the library and one that fails, repeating the failure 100 times. It then loads a looping
 * file and finally a valid one, to show that loading still works after them.
 */
#include "Mesh/TriangleMeshFormatManager.h"
#include "TriangleMeshTestFiles.h"
#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

#include <memory>

using namespace Quarn;
using namespace QuarnTest;
using Math::Vector3f;

namespace {

// compare returns 0 only when the first prefix.size() characters equal prefix. A text shorter than
// prefix compares a shorter string and gives false.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

/// Writes a 3DS file with lib3ds itself: one mesh per entry, each a triangle whose corners
/// are offset by the entry's shift; `badIndex` makes the second mesh's face name a point
/// it does not have.
void write3DS(const std::string& fileName, int meshes, bool badIndex = false) {
    Lib3dsFile* file = lib3ds_file_new();
    for (int m = 0; m < meshes; ++m) {
        std::string name = "tri" + std::to_string(m);
        Lib3dsMesh* mesh = lib3ds_mesh_new(name.c_str());
        lib3ds_mesh_new_point_list(mesh, 3);
        lib3ds_mesh_new_texel_list(mesh, 3);
        for (int i = 0; i < 3; ++i) {
            // Mesh m has corners (10m, 0, 0.5), (10m + 1, 0, 0.5) and (10m, 1, 0.5). For m = 1
            // these are (10, 0, 0.5), (11, 0, 0.5) and (10, 1, 0.5).
            mesh->pointL[i].pos[0] = static_cast<float>(i == 1) + 10.0f * m;
            mesh->pointL[i].pos[1] = static_cast<float>(i == 2);
            mesh->pointL[i].pos[2] = 0.5f;
            // The texels of corners 0, 1 and 2 are (0, 1), (0.5, 1) and (1, 1).
            mesh->texelL[i][0] = 0.5f * i;
            mesh->texelL[i][1] = 1.0f;
        }
        lib3ds_mesh_new_face_list(mesh, 1);
        for (int c = 0; c < 3; ++c)
            mesh->faceL[0].points[c] = static_cast<Lib3dsWord>(c);
        if (badIndex && m == 1)
            mesh->faceL[0].points[2] = 7;
        lib3ds_file_insert_mesh(file, mesh);
    }
    ASSERT_TRUE(lib3ds_file_save(file, fileName.c_str()));
    lib3ds_file_free(file);
}

} // namespace

TEST(MeshFormat3DSTest, EveryMeshOfTheSceneIsGathered) {
    MeshFileFolder folder;
    std::string file = folder.path("two.3ds");
    write3DS(file, 2);
    std::unique_ptr<Mesh::TriangleMesh> loaded(Mesh::loadTriangleMesh(file.c_str()));
    auto* mesh = dynamic_cast<MeshPNT*>(loaded.get());
    ASSERT_NE(mesh, nullptr);
    // Two meshes of 3 points and 1 face each merge into 6 vertices and 2 triangles.
    ASSERT_EQ(mesh->numVertices(), 6);
    ASSERT_EQ(mesh->numTriangles(), 2);
    // lib3ds keeps its mesh list in its own order: find each triangle by its x offset.
    for (int t = 0; t < 2; ++t) {
        const Math::Tuple3i& tri = mesh->triangleAt(t);
        // The first corner's x is 10m, so it tells which mesh the triangle came from, whatever
        // order lib3ds used.
        const float shift = mesh->vertexAt(tri[0]).x();
        EXPECT_TRUE(shift == 0.0f || shift == 10.0f) << shift;
        EXPECT_APPROX(mesh->vertexAt(tri[1]), Vector3f(shift + 1, 0, 0.5f), 0.0f);
        EXPECT_APPROX(mesh->vertexAt(tri[2]), Vector3f(shift, 1, 0.5f), 0.0f);
        // Corner 2's texel is (0.5 * 2, 1) = (1, 1).
        EXPECT_APPROX(mesh->vertex(tri[2]).m_TexCoord, Math::Vector2f(1.0f, 1.0f), 0.0f);
    }
}

TEST(MeshFormat3DSTest, SceneWithoutMeshesIsRefusedByName) {
    MeshFileFolder folder;
    std::string file = folder.path("none.3ds");
    write3DS(file, 0);
    // A scene with no meshes must be refused, and the message names the file.
    std::string message = fatalMessage([&] { delete Mesh::loadTriangleMesh(file.c_str()); });
    EXPECT_TRUE(startsWith(message, "[MeshFormat_3DS::load] - no vertices in '" + file + "'")) << message;
}

TEST(MeshFormat3DSTest, UnreadableFilesAreErrorsNamingTheFile) {
    MeshFileFolder folder;
    std::string badIndex = folder.path("badindex.3ds");
    write3DS(badIndex, 2, true);
    // The cases are a path that does not exist, a face pointing past its points, and plain text
    // under a .3ds name.
    std::string garbage = folder.write("garbage.3ds", "this is not a 3DS file at all");
    struct Case {
        std::string fileName;
        std::string expectedStart;
    } cases[] = {
        {"/nonexistent/none.3ds",
         "[MeshFormat_3DS::load] - file '/nonexistent/none.3ds' not found\n  [caller] file "},
        {badIndex, "[MeshFormat_3DS::load] - face 0 of mesh 'tri1' uses point 7 of 3 in '" + badIndex + "'"},
        {garbage, "[MeshFormat_3DS::load] - '" + garbage + "' is not a readable 3DS file"},
    };
    for (const Case& c : cases) {
        std::string message = fatalMessage([&] { delete Mesh::loadTriangleMesh(c.fileName.c_str()); });
        EXPECT_TRUE(startsWith(message, c.expectedStart)) << message;
    }
    // The upper-case extension still reaches the 3DS plug-in, and its save refuses with this
    // message.
    std::string save = fatalMessage([] { Mesh::saveTriangleMesh("any.3DS", tetrahedron()); });
    EXPECT_TRUE(startsWith(save, "MeshFormat_3DS::save - Sorry, cannot save in 3DS format (NYI)\n")) << save;
}

namespace {

// Turns each pair of hex digits into one byte, so "0a1f" gives the bytes 10 and 31. A lone
// trailing digit is skipped. A pair with no hex digit makes std::stoi throw.
std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

TEST(MeshFormat3DSTest, HostileFilesNeitherHangNorWearTheLibraryDown) {
    MeshFileFolder folder;
    // A chunk whose length field is cut short: the library fails on it and, left in this
    // process, would keep a level of its nesting record each time until it aborts.
    const std::string cut = folder.write("cut.3ds", fromHex("4d96d600cc7e00101a00"));
    // A mesh chunk of length 0 nested in a valid one: read naively, the same header forever.
    const std::string loop = folder.write(
        "loop.3ds",
        fromHex("4d4dd600000002000a000000030000003d3dc60000003e3d0a0000000300000000010a0000000000803f0040"
                "ac000000747269000041a200000010412c00000003000000000000000000000000000000000000000000000000"
                "000000000000000000000000803f0000000000000000000000000000803f000000004041200000000300000000"
                "00000000000000003f00004d4dd600000002000a000000030000003d3dc60000003e3d0a000000030000000001"
                "0a0000000000803f0040ac000000747269"));
    // Face indices past the points: the library computes face normals from them unchecked and
    // crashes; that must cost this load only.
    const std::string crash =
        folder.write("crash.3ds", fromHex("4d4dd600000002000a000000030000003d3dc60000003e3d0a0000000300000000"
                                          "010a0000000000803f0040ac0000007472690000"
                                          "41a200faff0f412c00000003000000000000000000000000000000803f00000000"
                                          "00000000000000000000803f000008004041"
                                          "20000000030000000000000000000000003f000000000000803f00000000604136"
                                          "0000000000803f00000000000000000008000"
                                          "00000803f0000000000000000000000000000803f0000000000000700000000002"
                                          "0411a0000000100000701000000000000000003"
                                          "00000000000023"));
    // The crash is reported as a Fatal for this load, which names the signal and the file.
    std::string crashed = fatalMessage([&] { delete Mesh::loadTriangleMesh(crash.c_str()); });
    EXPECT_TRUE(startsWith(crashed, "[MeshFormat_3DS::load] - the 3DS library crashed (signal 11) reading '" +
                                        crash + "'"))
        << crashed;
    // A hundred identical failures check that repeated failed reads do not build up library state
    // until the process aborts.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string message = fatalMessage([&] { delete Mesh::loadTriangleMesh(cut.c_str()); });
        ASSERT_TRUE(startsWith(message, "[MeshFormat_3DS::load] - '" + cut + "' is not a readable 3DS file"))
            << attempt << ": " << message;
    }
    std::string message = fatalMessage([&] { delete Mesh::loadTriangleMesh(loop.c_str()); });
    EXPECT_TRUE(startsWith(message, "[MeshFormat_3DS::load] - '" + loop + "' is not a readable 3DS file"))
        << message;
    // And a sound file still loads after all that.
    const std::string good = folder.path("good.3ds");
    // A valid one-triangle file must still load after the hostile ones.
    write3DS(good, 1);
    std::unique_ptr<Mesh::TriangleMesh> mesh(Mesh::loadTriangleMesh(good.c_str()));
    EXPECT_EQ(mesh->numTriangles(), 1);
}
