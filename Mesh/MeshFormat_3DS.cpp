/*
 * Loads a 3DS file by reading all of its bytes into memory and handing them to
 * MeshFormat_3DSReader, which gathers vertices and triangles. The mesh is then built from them and
 * checked. Saving always throws.
 */
#include "Mesh/MeshFormat_3DS.h"

#include "Mesh/MeshFormatChecks.h"
#include "Mesh/MeshFormat_3DSReader.h"
#include "Mesh/TriangleMeshFormatManager.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace Quarn {
namespace Mesh {

namespace {

TriangleMeshFormatRegistrar<MeshFormat_3DS> s_Registrar;

const char* const s_Reader = "[MeshFormat_3DS::load]";

} // namespace

TriangleMesh* MeshFormat_3DS::load(const char* fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open())
        throw Errors::Fatal("[MeshFormat_3DS::load] - file '%s' not found", fileName);
    // The reader works on the whole file in memory; an empty file is passed on as an empty vector.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<TriangleMeshVertex> vertices;
    std::vector<Math::Tuple3i> triangles;
    MeshFormat_3DSReader::read(bytes, fileName, vertices, triangles);
    return makeCheckedMesh(vertices, triangles, s_Reader, fileName);
}

void MeshFormat_3DS::save(const char*, const TriangleMesh&) {
    throw Errors::Fatal("MeshFormat_3DS::save - Sorry, cannot save in 3DS format (NYI)");
}

} // namespace Mesh
} // namespace Quarn
