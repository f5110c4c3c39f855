#pragma once

#include "CppHelpers/BinaryStream.h"
#include "Mesh/AnimatedMesh.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Quarn {
namespace Mesh {

/// Reads one .animesh file, trusting nothing in it: every count is checked against the bytes
/// that remain before anything is sized from it, and a short or malformed file throws Fatal
/// "AnimatedMesh::load - '<file>' ..." saying what is wrong and where.
class AnimatedMeshReader {
public:
    /// Opens the file; throws Fatal when it cannot be opened.
    explicit AnimatedMeshReader(const std::string& path);

    /// Reads the whole file into `mesh`, replacing its fields. Map entries are inserted with
    /// operator[], so a repeated key overwrites the earlier entry (see mapEntryCount()).
    void read(AnimatedMesh& mesh);

    /// The number of map entries the file declared; after read(), a map smaller than this
    /// means the file repeated a key.
    std::size_t mapEntryCount() const { return m_MapEntryCount; }

    /// Deepest frame nesting accepted; deeper trees are rejected rather than risk the stack.
    static constexpr int s_MaxFrameDepth = 1024;
    /// Largest bone count accepted (every controller allocates one matrix per bone).
    static constexpr std::int32_t s_MaxBoneCount = 65536;

private:
    [[noreturn]] void fail(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    std::uint64_t offset();
    void readBlock(void* destination, std::uint64_t bytes, const char* what);
    std::int32_t readInt32(const char* what);
    float readFloat(const char* what);
    std::string readString(const char* what);
    Math::Matrix4x4 readMatrix(const char* what);
    std::int32_t readCount(const char* what, std::uint64_t bytesPerElement);
    template <typename T> void readArray(Memory::Array<T>& array, const char* what);

    AnimatedMesh::FramePointer readFrame(std::int32_t boneCount, int depth);
    void readKeyframes(Keyframes& keyframes);
    void readTrack(BoneKeys& track);
    void readMeshBlock(AnimatedMesh& mesh);

    CppHelpers::ibinstream m_In;
    std::string m_Path;
    std::uint64_t m_Size = 0;
    std::size_t m_MapEntryCount = 0;
};

} // namespace Mesh
} // namespace Quarn
