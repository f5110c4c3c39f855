/*
 * Parses an animated-mesh file in one fixed order: bone count, the frame tree, the keyframe tracks
 * and name map, the vertex and index blocks, then the pivot and one trailing float. Every read
 * goes through readBlock, which compares the request with the bytes still left. Every count goes
 * through readCount, which rejects it when even the smallest records it announces cannot fit.
 * offset() gives the absolute position for error messages, and fail() turns any problem into one
 * Fatal that names the file.
 */
#include "Mesh/AnimatedMeshReader.h"

#include "System/Fatal.h"

#include <cstdarg>
#include <cstdio>

// Integers, floats and key arrays are copied straight from the file bytes, so the host must share
// the file's byte order.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "mesh blocks are read as raw little-endian bytes");

namespace Quarn {
namespace Mesh {

namespace {

// Smallest size of each counted record, used to reject counts the file cannot hold.
constexpr std::uint64_t s_MinFrameBytes = 4 + 1 + 64 + 4 + 64 + 4; // empty name, no children
constexpr std::uint64_t s_MinTrackBytes = 4 + 4 + 4 + 4;           // empty name, no keys
constexpr std::uint64_t s_MinMapEntryBytes = 4 + 4;                // empty key, index

} // namespace

AnimatedMeshReader::AnimatedMeshReader(const std::string& path) : m_Path(path) {
    m_In.open(path);
    if (!m_In.isOpen())
        throw Errors::Fatal("AnimatedMesh::load - cannot open '%s'", path.c_str());
    // The size is taken once at open, so offset() can later derive the position from what remains.
    m_Size = m_In.remaining();
}

void AnimatedMeshReader::fail(const char* format, ...) const {
    char reason[768];
    va_list args;
    va_start(args, format);
    // A reason longer than the buffer is truncated by vsnprintf, not overflowed.
    std::vsnprintf(reason, sizeof(reason), format, args);
    va_end(args);
    throw Errors::Fatal("AnimatedMesh::load - '%s' %s", m_Path.c_str(), reason);
}

std::uint64_t AnimatedMeshReader::offset() {
    return m_Size - m_In.remaining();
}

void AnimatedMeshReader::readBlock(void* destination, std::uint64_t bytes, const char* what) {
    std::uint64_t at = offset();
    std::uint64_t left = m_In.remaining();
    // Checking the length first makes an oversized request fail before any read is attempted.
    if (bytes > left || !m_In.readBytes(destination, static_cast<std::size_t>(bytes)))
        fail("ends early: %s needs %llu bytes at offset %llu, %llu left", what,
             static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(at),
             static_cast<unsigned long long>(left));
}

std::int32_t AnimatedMeshReader::readInt32(const char* what) {
    std::int32_t value = 0;
    readBlock(&value, sizeof(value), what);
    return value;
}

float AnimatedMeshReader::readFloat(const char* what) {
    float value = 0.0f;
    readBlock(&value, sizeof(value), what);
    return value;
}

std::string AnimatedMeshReader::readString(const char* what) {
    // Each character counts as one byte, so a length larger than the remaining bytes is rejected
    // before the string is sized.
    std::int32_t n = readCount(what, 1);
    std::string text(static_cast<std::size_t>(n), '\0');
    if (n > 0)
        readBlock(&text[0], static_cast<std::uint64_t>(n), what);
    return text;
}

Math::Matrix4x4 AnimatedMeshReader::readMatrix(const char* what) {
    // The file holds the matrix column by column; memory holds it row by row.
    float columns[16];
    readBlock(columns, sizeof(columns), what);
    Math::Matrix4x4 m;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            m(r, c) = columns[4 * c + r];
    return m;
}

std::int32_t AnimatedMeshReader::readCount(const char* what, std::uint64_t bytesPerElement) {
    std::uint64_t at = offset();
    std::int32_t n = readInt32(what);
    if (n < 0)
        fail("is corrupt: %s count %d at offset %llu is negative", what, n,
             static_cast<unsigned long long>(at));
    std::uint64_t left = m_In.remaining();
    // Example: 1000 tracks of at least 16 bytes each need 16000 bytes, so with 500 bytes left the
    // count is rejected.
    if (static_cast<std::uint64_t>(n) * bytesPerElement > left)
        fail("is corrupt: %s count %d at offset %llu needs at least %llu bytes, only %llu left", what, n,
             static_cast<unsigned long long>(at), static_cast<unsigned long long>(n * bytesPerElement),
             static_cast<unsigned long long>(left));
    return n;
}

template <typename T> void AnimatedMeshReader::readArray(Memory::Array<T>& array, const char* what) {
    std::int32_t n = readCount(what, sizeof(T));
    array.erase();
    // The array is sized from the checked count, then filled by one raw copy of n * sizeof(T)
    // bytes.
    array.allocate(n);
    readBlock(array.data(), static_cast<std::uint64_t>(n) * sizeof(T), what);
}

void AnimatedMeshReader::read(AnimatedMesh& mesh) {
    std::uint64_t at = offset();
    mesh.boneCount = readInt32("bone count");
    // The upper limit bounds each controller's matrix array before any frame is read.
    if (mesh.boneCount < 0 || mesh.boneCount > s_MaxBoneCount)
        fail("is corrupt: bone count %d at offset %llu is outside 0..%d", mesh.boneCount,
             static_cast<unsigned long long>(at), s_MaxBoneCount);
    // The root frame is depth 1, and every bone index in the tree is checked against this bone
    // count.
    mesh.skeleton = readFrame(mesh.boneCount, 1);
    readKeyframes(mesh.keyframes());
    readMeshBlock(mesh);
    mesh.pivot.x() = readFloat("pivot");
    mesh.pivot.y() = readFloat("pivot");
    mesh.pivot.z() = readFloat("pivot");
    mesh.auxValue = readFloat("aux value");
}

AnimatedMesh::FramePointer AnimatedMeshReader::readFrame(std::int32_t boneCount, int depth) {
    if (depth > s_MaxFrameDepth)
        fail("is corrupt: frame tree nested deeper than %d levels at offset %llu", s_MaxFrameDepth,
             static_cast<unsigned long long>(offset()));
    AnimatedMesh::s_frame frame;
    frame.name = readString("frame name");
    readBlock(&frame.flag, 1, "frame flag");
    frame.frameMatrix = readMatrix("frame matrix");
    frame.boneIndex = readInt32("bone index");
    // Only the upper bound is checked: a negative index marks a frame without a bone, which
    // computeFrame skips.
    if (frame.boneIndex >= boneCount)
        fail("is corrupt: frame '%s' has bone index %d, beyond the bone count %d", frame.name.c_str(),
             frame.boneIndex, boneCount);
    frame.offsetMatrix = readMatrix("offset matrix");
    AnimatedMesh::FramePointer node(new AnimatedMesh::Frame(frame));
    // Each child needs at least 141 bytes (an empty-named frame with no children), which bounds
    // the count before recursing.
    std::int32_t children = readCount("child", s_MinFrameBytes);
    for (std::int32_t i = 0; i < children; ++i)
        node->addChild(readFrame(boneCount, depth + 1));
    return node;
}

void AnimatedMeshReader::readKeyframes(Keyframes& keyframes) {
    // numKeys is stored as read and sizes nothing here.
    keyframes.numKeys = readInt32("key count");
    std::int32_t tracks = readCount("track", s_MinTrackBytes);
    keyframes.bonekeys.erase();
    keyframes.bonekeys.allocate(tracks);
    for (std::int32_t i = 0; i < tracks; ++i)
        readTrack(keyframes.bonekeys[i]);
    std::int32_t n = readCount("map entry", s_MinMapEntryBytes);
    m_MapEntryCount = static_cast<std::size_t>(n);
    keyframes.boneNametoAnimationIndex.clear();
    for (std::int32_t i = 0; i < n; ++i) {
        std::string key = readString("map key");
        keyframes.boneNametoAnimationIndex[key] = readInt32("track index");
    }
}

void AnimatedMeshReader::readTrack(BoneKeys& track) {
    // Each of the three arrays carries its own count, so a track may hold different numbers of
    // rotation, translation and scale keys.
    track.name = readString("track name");
    readArray(track.rotations, "rotation key");
    readArray(track.translations, "translation key");
    readArray(track.scales, "scale key");
}

void AnimatedMeshReader::readMeshBlock(AnimatedMesh& mesh) {
    readArray(mesh.vertices, "vertex");
    readArray(mesh.indices, "index");
    mesh.influenceCount = readInt32("influence count");
}

} // namespace Mesh
} // namespace Quarn
