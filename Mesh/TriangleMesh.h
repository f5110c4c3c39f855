#pragma once

#include "Math/Tuple.h"
#include "Math/Vector.h"
#include "System/Assert.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace Quarn {
namespace Mesh {

/// An indexed triangle mesh: vertex records whose first three floats are the position, and
/// triangles of three 32-bit vertex indices (12 bytes each, contiguous). Every index is
/// bounds-tested. The concrete storage is TriangleMesh_generic<V>.
class TriangleMesh {
public:
    /// Shrinks the vertex count to newSize, keeping the first newSize records; growing is a
    /// programming error ("new_size <= m_Size").
    virtual void reduceNumVertices(std::int32_t newSize) = 0;
    /// Merges vertices whose records are identical byte for byte, drops vertices that no
    /// triangle uses and triangles that collapse to a line; positions and shape are unchanged.
    virtual void weld() = 0;
    virtual ~TriangleMesh() = default;
    /// Allocates numVertices zeroed vertex records and numTriangles zeroed triangles; the
    /// mesh must be empty.
    virtual void allocate(std::int32_t numVertices, std::int32_t numTriangles) = 0;
    /// Number of vertex records.
    virtual std::int32_t numVertices() const = 0;
    /// Number of triangles.
    virtual std::int32_t numTriangles() const = 0;
    /// Position of vertex i (the first three floats of its record).
    virtual Math::Vector3f& vertexAt(std::int32_t i) = 0;
    virtual const Math::Vector3f& vertexAt(std::int32_t i) const = 0;
    /// Vertex indices of triangle i.
    virtual Math::Tuple3i& triangleAt(std::int32_t i) = 0;
    virtual const Math::Tuple3i& triangleAt(std::int32_t i) const = 0;
    /// The whole record of vertex i.
    virtual void* vertexDataAt(std::int32_t i) = 0;
    virtual const void* vertexDataAt(std::int32_t i) const = 0;
    /// Size of one vertex record in bytes: the stride between vertex positions.
    virtual std::int32_t sizeOfVertexData() const = 0;
    /// A deep copy of the same concrete type, owned by the caller.
    virtual TriangleMesh* clone() const = 0;
    /// Moves every vertex so that the centre of the bounding box lands on `center`.
    virtual void centerOn(const Math::Tuple3f& center) = 0;

    /// Minimum corner of the axis-aligned bounding box (computed when first asked after a
    /// change). An empty mesh or a non-finite position fails "mins.allLteq(maxs)".
    const Math::Vector3f& bboxMin() const {
        updateBBox();
        return m_BBoxMin;
    }
    /// Maximum corner of the axis-aligned bounding box.
    const Math::Vector3f& bboxMax() const {
        updateBBox();
        return m_BBoxMax;
    }
    /// Centre of the bounding box, (minimum + maximum) / 2.
    Math::Vector3f bboxCenter() const { return (bboxMin() + bboxMax()) * 0.5f; }

protected:
    TriangleMesh() = default;
    TriangleMesh(const TriangleMesh&) = default;
    TriangleMesh& operator=(const TriangleMesh&) = default;

    /// Marks the bounding box stale; every operation that may move a vertex calls it.
    void bboxChanged() const { m_BBoxValid = false; }

private:
    static bool allLteq(const Math::Vector3f& a, const Math::Vector3f& b) {
        return a.x() <= b.x() && a.y() <= b.y() && a.z() <= b.z();
    }

    void updateBBox() const {
        if (m_BBoxValid)
            return;
        const float inf = std::numeric_limits<float>::infinity();
        Math::Vector3f mins(inf, inf, inf), maxs(-inf, -inf, -inf);
        const std::int32_t n = numVertices();
        for (std::int32_t i = 0; i < n; ++i) {
            const Math::Vector3f& p = vertexAt(i);
            for (int c = 0; c < 3; ++c) {
                mins.m_Data[c] = p.m_Data[c] < mins.m_Data[c] ? p.m_Data[c] : mins.m_Data[c];
                maxs.m_Data[c] = p.m_Data[c] > maxs.m_Data[c] ? p.m_Data[c] : maxs.m_Data[c];
            }
        }
        if (!allLteq(mins, maxs))
            Errors::assertionFailed("mins.allLteq(maxs)", __FILE__, __LINE__);
        m_BBoxMin = mins;
        m_BBoxMax = maxs;
        m_BBoxValid = true;
    }

    mutable bool m_BBoxValid = false;
    mutable Math::Vector3f m_BBoxMin;
    mutable Math::Vector3f m_BBoxMax;
};

} // namespace Mesh
} // namespace Quarn
