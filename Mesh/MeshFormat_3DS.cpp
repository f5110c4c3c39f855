#include "Mesh/MeshFormat_3DS.h"

#include "Mesh/MeshFormatChecks.h"
#include "Mesh/TriangleMeshFormatManager.h"

#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Quarn {
namespace Mesh {

namespace {

TriangleMeshFormatRegistrar<MeshFormat_3DS> s_Registrar;

const char* const s_Reader = "[MeshFormat_3DS::load]";

struct FileDeleter {
    void operator()(Lib3dsFile* file) const { lib3ds_file_free(file); }
};

void addMesh(const Lib3dsMesh& source, std::vector<TriangleMeshVertex>& vertices,
             std::vector<Math::Tuple3i>& triangles, const char* fileName) {
    const std::size_t first = vertices.size();
    for (Lib3dsDword i = 0; i < source.points; ++i) {
        TriangleMeshVertex v{};
        v.m_Position =
            Math::Vector3f(source.pointL[i].pos[0], source.pointL[i].pos[1], source.pointL[i].pos[2]);
        if (i < source.texels)
            v.m_TexCoord = Math::Vector2f(source.texelL[i][0], source.texelL[i][1]);
        vertices.push_back(v);
    }
    for (Lib3dsDword f = 0; f < source.faces; ++f) {
        Math::Tuple3i triangle;
        for (int c = 0; c < 3; ++c) {
            // The library hands face indices through unchecked.
            const Lib3dsWord index = source.faceL[f].points[c];
            if (index >= source.points)
                throw Errors::Fatal(
                    "[MeshFormat_3DS::load] - face %u of mesh '%.64s' uses point %u of %u in '%s'",
                    static_cast<unsigned>(f), source.name, static_cast<unsigned>(index),
                    static_cast<unsigned>(source.points), fileName);
            triangle.m_Data[c] = static_cast<std::int32_t>(first + index);
        }
        triangles.push_back(triangle);
    }
}

} // namespace

TriangleMesh* MeshFormat_3DS::load(const char* fileName) {
    if (std::FILE* probe = std::fopen(fileName, "rb"))
        std::fclose(probe);
    else
        throw Errors::Fatal("[MeshFormat_3DS::load] - file '%s' not found", fileName);
    std::unique_ptr<Lib3dsFile, FileDeleter> file(lib3ds_file_load(fileName));
    if (!file)
        throw Errors::Fatal("[MeshFormat_3DS::load] - '%s' is not a readable 3DS file", fileName);
    std::vector<TriangleMeshVertex> vertices;
    std::vector<Math::Tuple3i> triangles;
    for (const Lib3dsMesh* mesh = file->meshes; mesh != nullptr; mesh = mesh->next)
        addMesh(*mesh, vertices, triangles, fileName);
    return makeCheckedMesh(vertices, triangles, s_Reader, fileName);
}

void MeshFormat_3DS::save(const char*, const TriangleMesh&) {
    throw Errors::Fatal("MeshFormat_3DS::save - Sorry, cannot save in 3DS format (NYI)");
}

} // namespace Mesh
} // namespace Quarn
