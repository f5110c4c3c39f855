/*
 * Writes an AnimatedMesh as a binary .animesh file and loads one through AnimatedMeshReader.
 * save() writes the bone count, then the skeleton tree in depth-first order, then the keyframe
 * tracks and bone map. After those come the raw vertex and index arrays, then the trailing
 * scalars. load() fills a temporary mesh and moves it in only after the whole read succeeds.
 */
#include "Mesh/AnimatedMesh.h"

#include "CppHelpers/BinaryStream.h"
#include "Mesh/AnimatedMeshReader.h"
#include "System/Assert.h"
#include "System/Fatal.h"

#include <utility>

namespace Quarn {
namespace Mesh {

namespace {

// The string has a 32-bit length prefix and then its bytes, with no terminator; an empty string
// writes only 0.
void writeString(CppHelpers::obinstream& out, const std::string& text) {
    out << static_cast<std::int32_t>(text.size());
    out.writeBytes(text.data(), text.size());
}

void writeMatrix(CppHelpers::obinstream& out, const Math::Matrix4x4& m) {
    // Column by column, so the translation column comes last.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out << m(r, c);
}

// Pre-order: a root with two leaf children writes root, 2, child1, 0, child2, 0.
void writeFrame(CppHelpers::obinstream& out, const AnimatedMesh::FramePointer& node) {
    const AnimatedMesh::s_frame& frame = node->data();
    writeString(out, frame.name);
    out << frame.flag;
    writeMatrix(out, frame.frameMatrix);
    out << frame.boneIndex;
    writeMatrix(out, frame.offsetMatrix);
    out << static_cast<std::int32_t>(node->m_Children.size());
    for (const AnimatedMesh::FramePointer& child : node->m_Children)
        writeFrame(out, child);
}

// A count, then the elements' raw bytes; 10 vertices of 48 bytes write 480 bytes, which is only
// valid for trivially copyable T.
template <typename T> void writeArray(CppHelpers::obinstream& out, const Memory::Array<T>& array) {
    out << array.size();
    out.writeBytes(array.data(), static_cast<std::size_t>(array.size()) * sizeof(T));
}

void writeKeyframes(CppHelpers::obinstream& out, const Keyframes& keyframes) {
    // numKeys first, then the track count as returned by Array::size(), a 32-bit value.
    out << keyframes.numKeys << keyframes.bonekeys.size();
    for (std::int32_t i = 0; i < keyframes.bonekeys.size(); ++i) {
        const BoneKeys& track = keyframes.bonekeys[i];
        writeString(out, track.name);
        writeArray(out, track.rotations);
        writeArray(out, track.translations);
        writeArray(out, track.scales);
    }
    // std::map orders std::string keys byte-wise, which is the order the format asks for.
    out << static_cast<std::int32_t>(keyframes.boneNametoAnimationIndex.size());
    for (const auto& entry : keyframes.boneNametoAnimationIndex) {
        writeString(out, entry.first);
        out << entry.second;
    }
}

} // namespace

void AnimatedMesh::load(const std::string& path) {
    // Read into a fresh mesh so that a bad file leaves this one untouched.
    AnimatedMesh loaded;
    AnimatedMeshReader reader(path);
    reader.read(loaded);
    const Keyframes& a = loaded.keyframes();
    const std::size_t n = reader.mapEntryCount();
    // If the file repeats a key, the map keeps fewer entries than the reader counted, so the two
    // sizes differ and the assertion fails.
    QUARN_ASSERT(a.boneNametoAnimationIndex.size() == n);
    *this = std::move(loaded);
}

void AnimatedMesh::save(const std::string& path) const {
    // Checked before the stream is constructed, so a mesh without a skeleton leaves the target
    // file untouched.
    if (skeleton.isNull())
        throw Errors::Fatal("AnimatedMesh::save - '%s': the mesh has no skeleton to write", path.c_str());
    CppHelpers::obinstream out(path);
    if (!out.isOpen())
        throw Errors::Fatal("AnimatedMesh::save - cannot open '%s' for writing", path.c_str());
    out << boneCount;
    writeFrame(out, skeleton);
    writeKeyframes(out, m_Keyframes);
    writeArray(out, vertices);
    writeArray(out, indices);
    // The trailing fields are in fixed order: influenceCount, pivot x, y, z, then auxValue.
    out << influenceCount << pivot.x() << pivot.y() << pivot.z() << auxValue;
    out.close();
    // The stream state is tested after close(), so one check covers the whole write.
    if (!out.good())
        throw Errors::Fatal("AnimatedMesh::save - writing '%s' failed", path.c_str());
}

} // namespace Mesh
} // namespace Quarn
