#pragma once

#include "Mesh/TriangleMeshVertex.h"
#include "Mesh/TriangleMesh_generic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace QuarnTest {

using MeshPNT = Quarn::Mesh::TriangleMesh_generic<Quarn::Mesh::TriangleMeshVertex>;

/// A scratch folder of its own for the fixture files of one test, removed afterwards.
class MeshFileFolder {
public:
    MeshFileFolder() {
        char pattern[] = "/tmp/tw_meshXXXXXX";
        m_Path = mkdtemp(pattern);
    }
    ~MeshFileFolder() {
        for (const std::string& f : m_Files)
            std::remove(f.c_str());
        rmdir(m_Path.c_str());
    }
    /// Full path of a file in the folder (remembered for removal).
    std::string path(const std::string& name) {
        m_Files.push_back(m_Path + "/" + name);
        return m_Files.back();
    }
    /// Writes the bytes to the named file and returns its path.
    std::string write(const std::string& name, const std::string& bytes) {
        std::string full = path(name);
        std::FILE* f = std::fopen(full.c_str(), "wb");
        EXPECT_NE(f, nullptr) << full;
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return full;
    }

private:
    std::string m_Path;
    std::vector<std::string> m_Files;
};

/// Appends the raw little-endian bytes of a value.
template <typename T> void appendBytes(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

/// A unit-edge tetrahedron whose corner 0 sits at `origin`; outward-facing triangles.
inline MeshPNT tetrahedron(const Quarn::Math::Vector3f& origin = Quarn::Math::Vector3f(0, 0, 0)) {
    MeshPNT mesh(4, 4);
    const Quarn::Math::Vector3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        mesh.vertex(i).m_Position = origin + corners[i];
        mesh.vertex(i).m_TexCoord = Quarn::Math::Vector2f(0.25f * static_cast<float>(i), 1.0f);
    }
    const int tris[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (int t = 0; t < 4; ++t)
        for (int c = 0; c < 3; ++c)
            mesh.triangleAt(t)[c] = tris[t][c];
    return mesh;
}

/// The message of the Fatal a call throws, or "" when it throws none.
template <typename T_Call> std::string fatalMessage(T_Call call) {
    try {
        call();
    } catch (const Quarn::Errors::Fatal& e) {
        return e.message();
    }
    return "";
}

} // namespace QuarnTest
