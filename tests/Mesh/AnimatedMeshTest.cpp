/*
 * Checks loading and saving the .animesh format against files built byte by byte with
 * AnimeshBytes. Each field lands in the frame tree, keyframes, vertices and indices, and save
 * writes the same bytes back with the name map sorted. Truncated or corrupt files, missing files
 * and over-deep trees are checked for a Fatal that names the file, and a cut file must leave the
 * mesh as it was. The fixture hands out temporary paths and deletes them in TearDown.
 */
#include "Mesh/AnimatedMesh.h"

#include "AnimeshBytes.h"
#include "System/Fatal.h"
#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using Quarn::Errors::Fatal;
using Quarn::Math::Matrix4x4;
using Quarn::Math::Quaternion;
using Quarn::Math::Vector2f;
using Quarn::Math::Vector3f;
using Quarn::Mesh::AnimatedMesh;
using QuarnTest::AnimeshBytes;
using QuarnTest::fileBytes;

namespace {

using MapEntries = std::vector<std::pair<std::string, std::int32_t>>;
const MapEntries s_UnsortedMap = {{"Bip01_Spine", 0}, {"Bip01_Head", 1}};
// Save writes the map entries in key order, so this order is what a saved file is compared
// against.
const MapEntries s_SortedMap = {{"Bip01_Head", 1}, {"Bip01_Spine", 0}};

// A small character written field by field: three frames below the root, one of them an
// unnamed non-bone frame with a child, two tracks, an index count that is not a multiple of
// three, and the map entries given.
AnimeshBytes characterFile(const MapEntries& map = s_UnsortedMap) {
    // Fields are marked as they are written, so the corruption test can overwrite the count stored
    // at each mark.
    AnimeshBytes b;
    // The bone count is 3. Of the bone indices 0, -7 and 2, only indices at or above the count are
    // rejected.
    b.mark("boneCount").i32(3);
    // Root: frame matrix is a translation by (1, 2, 3), stored column by column.
    b.mark("rootName").str("Root").u8(7);
    // The matrix is stored column by column, so the last four floats (1, 2, 3, 1) form the
    // translation column.
    b.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
    b.i32(-1);
    // offsetMatrix(r, c) must equal 4c + r + 1. For example (1, 0) is 2, the second float, which
    // confirms column order.
    b.floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    b.mark("rootChildren").i32(2);
    // Each frame is name, flag, frame matrix, bone index, offset matrix and child count, with
    // children following depth first. Spine has no children. The unnamed frame declares one child,
    // so Head is read as its child.
    b.str("Bip01_Spine").u8(0).identityMatrix().i32(0).identityMatrix().i32(0);
    b.str("").u8(255).identityMatrix().mark("unnamedBoneIndex").i32(-7).identityMatrix().i32(1);
    b.str("Bip01_Head").u8(1).identityMatrix().mark("headBoneIndex").i32(2).identityMatrix().i32(0);
    // Keyframes.
    b.i32(2).mark("trackCount").i32(2);
    b.str("Bip01_Spine");
    // A rotation key is a time followed by four quaternion floats. A translation or scale key is a
    // time followed by three floats.
    b.mark("rotationCount").i32(2).floats({0, 0, 0, 0, 1}).floats({10, 0, 0, 0.5f, 0.75f});
    b.i32(2).floats({0, 1, 2, 3}).floats({10, 4, 5, 6});
    b.i32(2).floats({0, 1, 1, 1}).floats({10, 2, 2, 2});
    // Head has one rotation key, no translation keys and one scale key.
    b.str("Bip01_Head").i32(1).floats({0, 0.25f, 0, 0, 1}).i32(0).i32(1).floats({0, 3, 3, 3});
    // firstMapKey marks the length prefix of the first key's name.
    b.mark("mapCount").i32(static_cast<std::int32_t>(map.size())).mark("firstMapKey");
    for (const auto& entry : map)
        b.str(entry.first).i32(entry.second);
    // Mesh block.
    b.mark("vertexCount").i32(2);
    // Each vertex is position, normal, uv and weights (11 floats), then four bone id bytes.
    b.floats({1, 2, 3, 0, 0, 1, 0.25f, 0.75f, 0.5f, 0.25f, 0.125f}).u8(0).u8(1).u8(2).u8(255);
    b.floats({-1, -2, -3, 0, 1, 0, 1, 0, 1, 0, 0}).u8(2).u8(2).u8(2).u8(2);
    // Four indices are not a multiple of three, and 65535 is the largest 16-bit value. Both must
    // survive loading as written.
    b.mark("indexCount").i32(4).u16(0).u16(1).u16(1).u16(65535);
    b.i32(2);
    b.floats({0.5f, 1.5f, -2.5f}).f32(42.25f);
    return b;
}

class AnimatedMeshFile : public ::testing::Test {
protected:
    std::string path(const std::string& name) {
        // The process id in the name keeps test processes that run at the same time from sharing
        // files.
        std::string p = ::testing::TempDir() + "animesh_" + std::to_string(getpid()) + "_" + name;
        m_Paths.push_back(p);
        return p;
    }
    void TearDown() override {
        for (const std::string& p : m_Paths)
            std::remove(p.c_str());
    }

    // Loading must fail with a Fatal that names the file and contains `fragment`.
    void expectLoadFails(const std::string& file, const std::string& fragment) {
        AnimatedMesh mesh;
        try {
            mesh.load(file);
            ADD_FAILURE() << "no error for " << file;
        } catch (const Fatal& e) {
            std::string text = e.message();
            EXPECT_NE(std::string::npos, text.find("AnimatedMesh::load - ")) << text;
            EXPECT_NE(std::string::npos, text.find("'" + file + "'")) << text;
            EXPECT_NE(std::string::npos, text.find(fragment)) << text;
        }
    }

private:
    std::vector<std::string> m_Paths;
};

Matrix4x4 identity() {
    return Matrix4x4::identity();
}

TEST_F(AnimatedMeshFile, HandWrittenFileLoadsIntoTheDocumentedFields) {
    std::string file = path("character.animesh");
    characterFile().writeTo(file);
    AnimatedMesh mesh;
    mesh.load(file);

    EXPECT_EQ(3, mesh.boneCount);
    const AnimatedMesh::s_frame& root = mesh.skeleton->data();
    EXPECT_EQ("Root", root.name);
    EXPECT_EQ(7, root.flag);
    EXPECT_EQ(-1, root.boneIndex);
    EXPECT_APPROX(Vector3f(1, 2, 3), root.frameMatrix.getTranslation(), 0.0f);
    // An identity rotation plus the translation maps (8, 8, 8) to (9, 10, 11).
    EXPECT_APPROX(Vector3f(9, 10, 11), root.frameMatrix.transformPoint(Vector3f(8, 8, 8)), 0.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(float(4 * c + r + 1), root.offsetMatrix(r, c)) << r << "," << c;

    ASSERT_EQ(2u, mesh.skeleton->m_Children.size());
    AnimatedMesh::FramePointer spine = mesh.skeleton->m_Children.front();
    AnimatedMesh::FramePointer unnamed = mesh.skeleton->m_Children.back();
    EXPECT_EQ("Bip01_Spine", spine->data().name);
    EXPECT_EQ(0, spine->data().boneIndex);
    EXPECT_TRUE(spine->m_Children.empty());
    EXPECT_EQ("", unnamed->data().name);
    EXPECT_EQ(255, unnamed->data().flag);
    EXPECT_EQ(-7, unnamed->data().boneIndex);
    ASSERT_EQ(1u, unnamed->m_Children.size());
    EXPECT_EQ("Bip01_Head", unnamed->m_Children.front()->data().name);
    EXPECT_EQ(2, unnamed->m_Children.front()->data().boneIndex);
    EXPECT_APPROX(identity(), unnamed->m_Children.front()->data().offsetMatrix, 0.0f);

    const Quarn::Mesh::Keyframes& k = mesh.keyframes();
    EXPECT_EQ(2, k.numKeys);
    ASSERT_EQ(2, k.bonekeys.size());
    EXPECT_EQ("Bip01_Spine", k.bonekeys[0].name);
    ASSERT_EQ(2, k.bonekeys[0].rotations.size());
    EXPECT_EQ(10.0f, k.bonekeys[0].rotations[1].time);
    EXPECT_APPROX(Quaternion(0, 0, 0.5f, 0.75f), k.bonekeys[0].rotations[1].q, 0.0f);
    EXPECT_EQ(10.0f, k.bonekeys[0].translations[1].time);
    EXPECT_APPROX(Vector3f(4, 5, 6), k.bonekeys[0].translations[1].v, 0.0f);
    EXPECT_APPROX(Vector3f(2, 2, 2), k.bonekeys[0].scales[1].v, 0.0f);
    EXPECT_EQ("Bip01_Head", k.bonekeys[1].name);
    EXPECT_APPROX(Quaternion(0.25f, 0, 0, 1), k.bonekeys[1].rotations[0].q, 0.0f);
    EXPECT_EQ(0, k.bonekeys[1].translations.size());
    EXPECT_APPROX(Vector3f(3, 3, 3), k.bonekeys[1].scales[0].v, 0.0f);
    EXPECT_EQ((std::map<std::string, std::int32_t>{{"Bip01_Head", 1}, {"Bip01_Spine", 0}}),
              k.boneNametoAnimationIndex);

    ASSERT_EQ(2, mesh.vertices.size());
    const AnimatedMesh::Vertex& v0 = mesh.vertices[0];
    EXPECT_APPROX(Vector3f(1, 2, 3), v0.position, 0.0f);
    EXPECT_APPROX(Vector3f(0, 0, 1), v0.normal, 0.0f);
    EXPECT_APPROX(Vector2f(0.25f, 0.75f), v0.uv, 0.0f);
    EXPECT_APPROX(Vector3f(0.5f, 0.25f, 0.125f), v0.weights, 0.0f);
    EXPECT_EQ((Quarn::Math::Tuple4ub{{0, 1, 2, 255}}), v0.boneIds);
    EXPECT_APPROX(Vector3f(-1, -2, -3), mesh.vertices[1].position, 0.0f);
    ASSERT_EQ(4, mesh.indices.size());
    EXPECT_EQ(65535, mesh.indices[3]);
    EXPECT_EQ(2, mesh.influenceCount);
    EXPECT_APPROX(Vector3f(0.5f, 1.5f, -2.5f), mesh.pivot, 0.0f);
    EXPECT_EQ(42.25f, mesh.auxValue);
}

TEST_F(AnimatedMeshFile, SaveWritesTheFormatWithTheMapSortedAndRoundTripsByteForByte) {
    std::string in = path("in.animesh"), first = path("first.animesh"), second = path("second.animesh");
    characterFile().writeTo(in);
    AnimatedMesh mesh;
    mesh.load(in);
    mesh.save(first);
    // The expected file differs from the input only in map order, which shows that save sorts the
    // map.
    EXPECT_EQ(characterFile(s_SortedMap).bytes(), fileBytes(first));

    AnimatedMesh again;
    again.load(first);
    again.save(second);
    // Loading and saving the saved file reproduces it exactly.
    EXPECT_EQ(fileBytes(first), fileBytes(second));
}

TEST_F(AnimatedMeshFile, SingleRootWithNoChildrenRoundTrips) {
    AnimatedMesh mesh;
    AnimatedMesh::s_frame root;
    root.name = "Scene_Root";
    root.flag = 3;
    root.boneIndex = 0;
    root.frameMatrix = Matrix4x4::translation(Vector3f(4, 5, 6));
    root.offsetMatrix = identity();
    mesh.skeleton = AnimatedMesh::FramePointer(new AnimatedMesh::Frame(root));
    mesh.boneCount = 1;
    mesh.influenceCount = 1;

    std::string file = path("root.animesh");
    mesh.save(file);
    AnimeshBytes expected;
    expected.i32(1).str("Scene_Root").u8(3).floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1});
    // A mesh built in code with no keyframes or geometry saves zero counts, and a zero pivot and
    // aux value.
    expected.i32(0).identityMatrix().i32(0); // bone index, offset, no children
    expected.i32(0).i32(0).i32(0);           // no keys, no tracks, empty map
    expected.i32(0).i32(0).i32(1);           // no vertices, no indices, one influence
    expected.floats({0, 0, 0}).f32(0);       // pivot, aux value
    EXPECT_EQ(expected.bytes(), fileBytes(file));

    AnimatedMesh loaded;
    loaded.load(file);
    EXPECT_EQ("Scene_Root", loaded.skeleton->data().name);
    EXPECT_TRUE(loaded.skeleton->m_Children.empty());
    EXPECT_APPROX(root.frameMatrix, loaded.skeleton->data().frameMatrix, 0.0f);
}

TEST_F(AnimatedMeshFile, EveryTruncationIsReportedAndLeavesTheMeshAsItWas) {
    std::string other = path("other.animesh"), cut = path("cut.animesh");
    AnimeshBytes previous;
    previous.i32(1).str("Other").u8(0).identityMatrix().i32(0).identityMatrix().i32(0);
    previous.i32(0).i32(0).i32(0).i32(0).i32(0).i32(1).floats({0, 0, 0}).f32(7);
    previous.writeTo(other);
    AnimeshBytes b = characterFile();
    // Every prefix shorter than the whole file must fail. A cut inside a field reads as "ends
    // early", while a complete count whose data no longer fits reads as "is corrupt".
    for (std::size_t length = 0; length < b.bytes().size(); ++length) {
        SCOPED_TRACE(length);
        b.writeTo(cut, length);
        AnimatedMesh mesh;
        // A different file is loaded first so the test can tell that the failed load left the
        // previous mesh in place.
        mesh.load(other);
        try {
            mesh.load(cut);
            ADD_FAILURE() << "a file cut at " << length << " loaded";
        } catch (const Fatal& e) {
            std::string text = e.message();
            EXPECT_NE(std::string::npos, text.find("'" + cut + "'")) << text;
            bool early = text.find("ends early") != std::string::npos;
            bool corrupt = text.find("is corrupt") != std::string::npos; // a count that no longer fits
            EXPECT_TRUE(early || corrupt) << text;
        }
        // The mesh must still hold Other's contents: one bone, no tracks, no vertices and aux
        // value 7.
        EXPECT_EQ(1, mesh.boneCount);
        EXPECT_EQ("Other", mesh.skeleton->data().name);
        EXPECT_EQ(0, mesh.keyframes().bonekeys.size());
        EXPECT_EQ(0, mesh.vertices.size());
        EXPECT_EQ(7.0f, mesh.auxValue);
    }
}

TEST_F(AnimatedMeshFile, MissingFileIsReported) {
    expectLoadFails(path("never_written.animesh"), "cannot open");
}

TEST_F(AnimatedMeshFile, CorruptCountsAreReportedBeforeAnythingIsSizedFromThem) {
    struct Case {
        const char* field;
        std::int32_t value;
        const char* fragment;
    };
    const Case cases[] = {
        {"boneCount", -1, "bone count -1"},
        {"boneCount", 0x7fffffff, "bone count 2147483647"},
        {"rootName", 0x7fffffff, "frame name count 2147483647"},
        {"rootName", -4, "frame name count -4 at offset 4 is negative"},
        {"rootChildren", 0x10000000, "child count 268435456"},
        {"trackCount", 0x7fffffff, "track count"},
        {"rotationCount", 0x40000000, "rotation key count 1073741824"},
        {"mapCount", 1000, "map entry count 1000"},
        {"firstMapKey", 0x7ffffff0, "map key count"},
        {"vertexCount", 0x7fffffff, "vertex count 2147483647"},
        {"vertexCount", -2, "vertex count -2"},
        {"indexCount", 0x40000000, "index count 1073741824"},
        {"headBoneIndex", 3, "frame 'Bip01_Head' has bone index 3, beyond the bone count 3"},
    };
    std::string file = path("corrupt.animesh");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + std::to_string(c.value));
        AnimeshBytes b = characterFile();
        b.patchI32(b.at(c.field), c.value);
        b.writeTo(file);
        expectLoadFails(file, c.fragment);
    }
}

TEST_F(AnimatedMeshFile, FrameTreeTooDeepForTheStackIsReported) {
    AnimeshBytes b;
    b.i32(0);
    // This builds 1025 frames, each declaring one child, so the tree is one level deeper than
    // 1024. The depth error must come before the file ends inside the last frame.
    for (int depth = 0; depth <= 1024; ++depth)
        b.str("f").u8(0).identityMatrix().i32(-1).identityMatrix().i32(1);
    std::string file = path("deep.animesh");
    b.writeTo(file);
    expectLoadFails(file, "nested deeper than 1024 levels");
}

TEST_F(AnimatedMeshFile, TrailingBytesAfterTheLastFieldAreIgnored) {
    AnimeshBytes b = characterFile();
    // An extra value after the aux value is ignored, and the fields before it still load.
    b.i32(12345);
    std::string file = path("trailing.animesh");
    b.writeTo(file);
    AnimatedMesh mesh;
    mesh.load(file);
    EXPECT_EQ(42.25f, mesh.auxValue);
}

TEST_F(AnimatedMeshFile, SavingWithoutSkeletonOrWritableFileIsReported) {
    AnimatedMesh empty;
    std::string file = path("empty.animesh");
    EXPECT_THROW(empty.save(file), Fatal);
    // An empty byte list here means the file was either never created or left empty.
    EXPECT_TRUE(fileBytes(file).empty());

    std::string source = path("source.animesh");
    characterFile().writeTo(source);
    AnimatedMesh mesh;
    mesh.load(source);
    try {
        mesh.save("/nonexistent-folder/out.animesh");
        ADD_FAILURE() << "no error";
    } catch (const Fatal& e) {
        EXPECT_NE(std::string::npos, std::string(e.message()).find("'/nonexistent-folder/out.animesh'"));
    }
}

using AnimatedMeshFileDeathTest = AnimatedMeshFile;

TEST_F(AnimatedMeshFileDeathTest, RepeatedMapKeyStopsTheProgram) {
    std::string file = path("repeated.animesh");
    // The repeated key collapses in the map, so the map's size no longer equals the entry count.
    // The assertion then ends the process with code 255.
    characterFile({{"Bip01_Spine", 0}, {"Bip01_Spine", 1}}).writeTo(file);
    AnimatedMesh mesh;
    EXPECT_EXIT(mesh.load(file), ::testing::ExitedWithCode(255),
                "\\*\\*ASSERT FAILED\\*\\* a\\.boneNametoAnimationIndex\\.size\\(\\) == n, file "
                ".*AnimatedMesh\\.cpp, line [0-9]+\n");
}

} // namespace
