/*
 * Reads and writes the binary mesh layout: a record size, a vertex count and that many raw vertex
 * records, then a triangle count and the raw index triples. load checks each count against the
 * bytes still in the stream before allocating. It reads each block in one call into a temporary
 * array and copies it into a TriangleMesh_generic, then runs checkLoadedMesh before handing
 * ownership to the caller. save refuses meshes whose vertex records are not 32 bytes or that have
 * no vertices, and it reports a failed write only after closing the stream.
 */
#include "Mesh/MeshFormat_mesh.h"

#include "CppHelpers/BinaryStream.h"
#include "Memory/Array.h"
#include "Mesh/MeshFormatChecks.h"
#include "Mesh/TriangleMeshFormatManager.h"
#include "Mesh/TriangleMeshVertex.h"
#include "Mesh/TriangleMesh_generic.h"

#include <memory>

namespace Quarn {
namespace Mesh {

namespace {

TriangleMeshFormatRegistrar<MeshFormat_mesh> s_Registrar;

const char* const s_Loader = "[MeshFormat_mesh::load]";
// Bytes in one vertex record. It is written as the file's first integer and must match on loading.
constexpr std::int32_t s_RecordSize = 32;

// Reads one raw 32-bit integer. A short read is fatal instead of leaving a partial value.
std::int32_t readCount(CppHelpers::ibinstream& in, const char* fileName) {
    std::int32_t value = 0;
    if (!in.readBytes(&value, sizeof value))
        throw Errors::Fatal("%s - file '%s' is truncated", s_Loader, fileName);
    return value;
}

template <typename T>
void readBlock(CppHelpers::ibinstream& in, Memory::Array<T>& block, const char* fileName) {
    // An empty block skips the read, so a zero count needs no bytes. Otherwise the whole block
    // must arrive in one read.
    if (block.size() > 0 && !in.readBytes(block.data(), sizeof(T) * static_cast<std::size_t>(block.size())))
        throw Errors::Fatal("%s - file '%s' is truncated", s_Loader, fileName);
}

} // namespace

TriangleMesh* MeshFormat_mesh::load(const char* fileName) {
    CppHelpers::ibinstream in(fileName);
    if (!in.isOpen())
        throw Errors::Fatal("[MeshFormat_mesh::load] - file '%s' not found", fileName);
    if (readCount(in, fileName) != s_RecordSize)
        throw Errors::Fatal("[MeshFormat_mesh::load] - vertex data size mismatch in file '%s'", fileName);

    const std::int32_t numVertices = readCount(in, fileName);
    // Checked before the array is sized, so a corrupt count is refused with a message instead of
    // driving a large allocation.
    checkCountFits(numVertices, s_RecordSize, in.remaining(), "vertex", s_Loader, fileName);
    Memory::Array<TriangleMeshVertex> vertices(numVertices);
    readBlock(in, vertices, fileName);

    const std::int32_t numTriangles = readCount(in, fileName);
    checkCountFits(numTriangles, sizeof(Math::Tuple3i), in.remaining(), "triangle", s_Loader, fileName);
    Memory::Array<Math::Tuple3i> triangles(numTriangles);
    readBlock(in, triangles, fileName);

    // The unique_ptr frees the mesh if checkLoadedMesh throws. release hands it to the caller only
    // after the check has passed.
    auto mesh = std::make_unique<TriangleMesh_generic<TriangleMeshVertex>>(numVertices, numTriangles);
    for (std::int32_t i = 0; i < numVertices; ++i)
        mesh->vertex(i) = vertices[i];
    for (std::int32_t t = 0; t < numTriangles; ++t)
        mesh->triangleAt(t) = triangles[t];
    checkLoadedMesh(*mesh, s_Loader, fileName);
    return mesh.release();
}

void MeshFormat_mesh::save(const char* fileName, const TriangleMesh& mesh) {
    // Each record is written as exactly s_RecordSize raw bytes, so any other record size would
    // produce a file that the loader rejects.
    const std::int32_t recordSize = mesh.sizeOfVertexData();
    if (recordSize != s_RecordSize)
        throw Errors::Fatal("[MeshFormat_mesh::save] - vertex data size %d is not the %d bytes of the format "
                            "(while saving '%s')",
                            recordSize, s_RecordSize, fileName);
    if (mesh.numVertices() == 0)
        throw Errors::Fatal("[MeshFormat_mesh::save] - the mesh has no vertices (while saving '%s')",
                            fileName);
    CppHelpers::obinstream out(fileName);
    if (!out.isOpen())
        throw Errors::Fatal("[MeshFormat_mesh::save] - cannot create file '%s'", fileName);
    out << recordSize << mesh.numVertices();
    for (std::int32_t i = 0; i < mesh.numVertices(); ++i)
        out.writeBytes(mesh.vertexDataAt(i), s_RecordSize);
    out << mesh.numTriangles();
    for (std::int32_t t = 0; t < mesh.numTriangles(); ++t)
        out.writeBytes(mesh.triangleAt(t).data(), sizeof(Math::Tuple3i));
    // good() is tested after close so that a failure while writing the last buffered bytes is
    // reported too.
    out.close();
    if (!out.good())
        throw Errors::Fatal("[MeshFormat_mesh::save] - cannot write file '%s'", fileName);
}

} // namespace Mesh
} // namespace Quarn
