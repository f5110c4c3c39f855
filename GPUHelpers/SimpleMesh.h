#pragma once

#include "Platform/gpu/Device.h"

#include <vector>

namespace Quarn {
namespace GPUHelpers {

/// A small vertex-list builder that ends in a vertex buffer on the device, used to make the
/// shared shapes. Works like a state machine: every emitted vertex takes the normal and the
/// texture coordinate that were set last.
class SimpleMesh {
public:
    /// The vertex layout of every shape: position, normal, one 4-float texture coordinate.
    struct Vertex {
        float position[3];
        float normal[3];
        float texCoord[4];
    };
    /// Vertex format code and stride of Vertex.
    static const Platform::DWORD s_FVF;
    static constexpr Platform::UINT s_Stride = sizeof(Vertex);

    SimpleMesh() = default;
    /// Releases the vertex buffer.
    ~SimpleMesh();
    SimpleMesh(const SimpleMesh&) = delete;
    SimpleMesh& operator=(const SimpleMesh&) = delete;

    /// Starts a new list of vertices for primitives of `type` (triangle lists only).
    void begin(Platform::D3DPRIMITIVETYPE type);
    /// Sets the current normal.
    void normal(float x, float y, float z);
    /// Sets the current texture coordinate.
    void texCoord(float u, float v, float s, float t);
    /// Emits a vertex at (x, y, z) with the current normal and texture coordinate.
    void vertex(float x, float y, float z);
    /// Builds the vertex buffer from the list (one lock) on the process-wide device and
    /// clears the list. Device failures throw D3DException naming the call.
    void end();

    /// A new triangle list holding what `emit` emits, its buffer built; nothing is left behind
    /// when the device fails (the D3DException passes on).
    static SimpleMesh* buildTriangleList(void (*emit)(SimpleMesh&));

    /// Draws the whole buffer as one triangle list from stream 0. Sets no transform,
    /// texture or effect: callers do.
    void draw() const;

    /// The vertices emitted since begin (empty again after end).
    const std::vector<Vertex>& vertices() const { return m_Vertices; }
    Platform::UINT vertexCount() const { return m_VertexCount; }
    Platform::UINT primitiveCount() const { return m_PrimitiveCount; }

private:
    Platform::Device* m_Device = nullptr;
    Platform::VertexBuffer* m_Buffer = nullptr;
    Platform::UINT m_VertexCount = 0;
    Platform::UINT m_PrimitiveCount = 0;
    Platform::D3DPRIMITIVETYPE m_PrimitiveType = Platform::D3DPT_TRIANGLELIST;
    Vertex m_Current = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}};
    std::vector<Vertex> m_Vertices;
};

} // namespace GPUHelpers
} // namespace Quarn
