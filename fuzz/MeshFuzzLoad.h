// Shared body of the mesh-format fuzz targets: the input goes to a file with the format's
// extension and is loaded through the manager. Every input must either load or be refused
// with a Fatal; a mesh that loads must have vertices, valid indices and a bounding box, and
// survive a binary-mesh round trip.
#pragma once

#include "Mesh/TriangleMeshFormatManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace MeshFuzz {

inline std::string scratchFile(const char* extension) {
    return "/tmp/tw_fuzz_mesh_" + std::to_string(getpid()) + "." + extension;
}

inline void checkLoaded(const Quarn::Mesh::TriangleMesh& mesh) {
    for (std::int32_t t = 0; t < mesh.numTriangles(); ++t)
        for (int c = 0; c < 3; ++c)
            if (mesh.triangleAt(t).m_Data[c] < 0 || mesh.triangleAt(t).m_Data[c] >= mesh.numVertices())
                std::abort(); // a reader let a bad index through
    if (mesh.numVertices() == 0)
        std::abort(); // a reader let a mesh without vertices through
    mesh.bboxCenter();
    if (mesh.sizeOfVertexData() != 32)
        return;
    const std::string copy = scratchFile("mesh");
    Quarn::Mesh::saveTriangleMesh(copy.c_str(), mesh);
    std::unique_ptr<Quarn::Mesh::TriangleMesh> again(Quarn::Mesh::loadTriangleMesh(copy.c_str()));
    std::remove(copy.c_str());
    if (again->numVertices() != mesh.numVertices() || again->numTriangles() != mesh.numTriangles())
        std::abort();
}

inline int loadBytes(const char* extension, const std::uint8_t* data, std::size_t size) {
    const std::string file = scratchFile(extension);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        std::unique_ptr<Quarn::Mesh::TriangleMesh> mesh(Quarn::Mesh::loadTriangleMesh(file.c_str()));
        checkLoaded(*mesh);
    } catch (const Quarn::Errors::Fatal&) {
        // Refusing a bad file by name is the expected outcome.
    }
    std::remove(file.c_str());
    return 0;
}

} // namespace MeshFuzz
