/*
 * Stores one format's vertex records of type V in one contiguous array and the triangles as index
 * triples in another, and implements every TriangleMesh operation over them. Because the position
 * is each record's first member, the generic position accessors read a record's address as a
 * Math::Vector3f. Each accessor that hands out writable vertex data calls bboxChanged, so the base
 * class hears of every possible move; the const accessors do not. weld rebuilds both arrays from
 * scratch and swaps them in.
 */
#pragma once

#include "Memory/Array.h"
#include "Mesh/TriangleMesh.h"

#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace Quarn {
namespace Mesh {

/// TriangleMesh over a vertex record type V chosen by each format. V must be a plain record
/// whose first member is the position (a Math::Vector3f).
template <typename V> class TriangleMesh_generic : public TriangleMesh {
    // Standard layout makes a record's address the address of its first member, which vertexAt's
    // cast relies on.
    static_assert(std::is_standard_layout<V>::value, "vertex records must be plain records");
    // allocate zeroes records with memset and weld compares records byte by byte, so both need
    // records that are plain bytes.
    static_assert(std::is_trivially_copyable<V>::value, "vertex records must be copyable as bytes");
    static_assert(sizeof(V) >= sizeof(Math::Vector3f), "vertex records start with a position");

public:
    TriangleMesh_generic() = default;
    /// An allocated mesh of numVertices zeroed records and numTriangles zeroed triangles.
    TriangleMesh_generic(std::int32_t numVertices, std::int32_t numTriangles) {
        allocate(numVertices, numTriangles);
    }

    // Keeps the first new_size records and drops the rest; only the vertex array changes, and
    // triangles keep their indices as they were.
    void reduceNumVertices(std::int32_t new_size) override {
        if (!(new_size <= m_Vertices.size()))
            Errors::assertionFailed("new_size <= m_Size", __FILE__, __LINE__);
        Memory::Array<V> kept;
        // With new_size 0, kept is never allocated and the mesh is left with no vertices.
        if (new_size > 0) {
            kept.allocate(new_size);
            for (std::int32_t i = 0; i < new_size; ++i)
                kept[i] = m_Vertices[i];
        }
        m_Vertices = std::move(kept);
        bboxChanged();
    }

    void weld() override;

    void allocate(std::int32_t numVertices, std::int32_t numTriangles) override {
        m_Vertices.allocate(numVertices);
        m_Triangles.allocate(numTriangles);
        // Only the vertex records are zeroed here; memset is skipped for a count of zero.
        if (numVertices > 0)
            std::memset(static_cast<void*>(m_Vertices.data()), 0,
                        sizeof(V) * static_cast<std::size_t>(numVertices));
        bboxChanged();
    }

    std::int32_t numVertices() const override { return m_Vertices.size(); }
    std::int32_t numTriangles() const override { return m_Triangles.size(); }

    // The caller may move the position through the returned reference, so the bounding box is
    // flagged before it is handed out.
    Math::Vector3f& vertexAt(std::int32_t i) override {
        bboxChanged();
        return *reinterpret_cast<Math::Vector3f*>(&m_Vertices[i]);
    }
    const Math::Vector3f& vertexAt(std::int32_t i) const override {
        return *reinterpret_cast<const Math::Vector3f*>(&m_Vertices[i]);
    }
    Math::Tuple3i& triangleAt(std::int32_t i) override { return m_Triangles[i]; }
    const Math::Tuple3i& triangleAt(std::int32_t i) const override { return m_Triangles[i]; }
    void* vertexDataAt(std::int32_t i) override {
        bboxChanged();
        return &m_Vertices[i];
    }
    const void* vertexDataAt(std::int32_t i) const override { return &m_Vertices[i]; }
    std::int32_t sizeOfVertexData() const override { return static_cast<std::int32_t>(sizeof(V)); }

    TriangleMesh* clone() const override { return new TriangleMesh_generic(*this); }

    // The offset is computed once, before the loop, because each vertexAt call flags the box. For
    // example, with a box centre of (2, 0, 0) and a target of (0, 0, 0), (-2, 0, 0) is added to
    // every position.
    void centerOn(const Math::Tuple3f& center) override {
        const Math::Vector3f offset = Math::Vector3f(center) - bboxCenter();
        for (std::int32_t i = 0; i < numVertices(); ++i)
            vertexAt(i) += offset;
        bboxChanged();
    }

    /// The record of vertex i, typed.
    V& vertex(std::int32_t i) {
        bboxChanged();
        return m_Vertices[i];
    }
    const V& vertex(std::int32_t i) const { return m_Vertices[i]; }

private:
    Memory::Array<V> m_Vertices;
    Memory::Array<Math::Tuple3i> m_Triangles;
};

// Merges vertices whose records are byte-identical and drops vertices no triangle uses, keeping
// them in order of first use. Triangles whose corners merge are removed. For example, with vertex
// 3 a copy of vertex 0, (0, 3, 1) becomes (0, 0, 1) and is dropped, while (3, 1, 2) becomes (0, 1,
// 2) and is kept.
template <typename V> void TriangleMesh_generic<V>::weld() {
    // New index of every old vertex: the first record with the same bytes, among the used ones.
    std::vector<std::int32_t> remap(static_cast<std::size_t>(numVertices()), -1);
    // Keys are the raw bytes of a record, so only exact matches merge: positions that differ in
    // their last bit, or 0 against -0, stay apart.
    std::map<std::string, std::int32_t> firstOfRecord;
    std::vector<std::int32_t> keptOld;
    std::vector<Math::Tuple3i> keptTriangles;
    for (std::int32_t t = 0; t < numTriangles(); ++t) {
        Math::Tuple3i tri = m_Triangles[t];
        for (int c = 0; c < 3; ++c) {
            const std::int32_t old = tri[c];
            const V& record = m_Vertices[old]; // bounds-tested before it indexes the table
            std::int32_t& slot = remap.at(static_cast<std::size_t>(old));
            if (slot < 0) {
                std::string bytes(reinterpret_cast<const char*>(&record), sizeof(V));
                // emplace inserts only when the bytes are new; then the next new index is
                // keptOld.size(), and the old index is recorded as that index's source.
                auto found = firstOfRecord.emplace(bytes, static_cast<std::int32_t>(keptOld.size()));
                if (found.second)
                    keptOld.push_back(old);
                slot = found.first->second;
            }
            tri[c] = slot;
        }
        // A triangle with two equal corners has collapsed and has no area, so it is left out.
        if (tri[0] != tri[1] && tri[1] != tri[2] && tri[0] != tri[2])
            keptTriangles.push_back(tri);
    }
    // The result is built in a temporary mesh and moved in whole, so the loops above always read
    // the unwelded arrays.
    TriangleMesh_generic welded(static_cast<std::int32_t>(keptOld.size()),
                                static_cast<std::int32_t>(keptTriangles.size()));
    for (std::size_t i = 0; i < keptOld.size(); ++i)
        welded.m_Vertices[static_cast<std::int32_t>(i)] = m_Vertices[keptOld[i]];
    for (std::size_t t = 0; t < keptTriangles.size(); ++t)
        welded.m_Triangles[static_cast<std::int32_t>(t)] = keptTriangles[t];
    m_Vertices = std::move(welded.m_Vertices);
    m_Triangles = std::move(welded.m_Triangles);
    bboxChanged();
}

} // namespace Mesh
} // namespace Quarn
