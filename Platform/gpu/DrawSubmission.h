#pragma once

#include "Platform/gpu/Buffer.h"
#include "Platform/gpu/DeviceTypes.h"
#include "Platform/gpu/VertexFormat.h"
#include "Platform/gpu/effect/FixedFunction.h"

namespace Quarn {
namespace Platform {

class DeviceStates;
class ProgramCache;
class RenderTargets;
struct ShaderProgram;

/// Internal to the device: the vertex format, stream 0, the index buffer and the program of
/// the next draws, and the draws themselves. A draw is checked before it reaches the driver:
/// every vertex it reads must lie inside the bound vertex buffer. Without an effect's program,
/// draws use the fixed-function one.
class DrawSubmission {
public:
    /// Builds the fixed-function program (taken from `programs` when kept there) and the vertex
    /// array. Throws Fatal when that program cannot be built.
    explicit DrawSubmission(const ProgramCache* programs);
    /// Lets the buffers go and deletes the program and the vertex array.
    ~DrawSubmission();
    DrawSubmission(const DrawSubmission&) = delete;
    DrawSubmission& operator=(const DrawSubmission&) = delete;

    /// See Device::SetFVF, SetStreamSource and SetIndices.
    HRESULT setFVF(DWORD fvf);
    HRESULT setStreamSource(UINT stream, VertexBuffer* buffer, UINT offset, UINT stride);
    HRESULT setIndices(IndexBuffer* buffer);
    /// See Device::setEffectProgram.
    void setEffectProgram(const ShaderProgram* program) { m_EffectProgram = program; }

    /// See Device::DrawPrimitive: into `targets` with `states`.
    HRESULT drawPrimitive(RenderTargets& targets, const DeviceStates& states, D3DPRIMITIVETYPE type,
                          UINT startVertex, UINT primitiveCount);
    /// See Device::DrawIndexedPrimitive: into `targets` with `states`.
    HRESULT drawIndexedPrimitive(RenderTargets& targets, const DeviceStates& states, D3DPRIMITIVETYPE type,
                                 INT baseVertex, UINT startIndex, UINT primitiveCount);

private:
    /// Binds the targets, states, program and vertex attributes of a draw; false when
    /// something the draw needs is missing or the targets cannot be drawn into.
    bool prepare(RenderTargets& targets, const DeviceStates& states);
    /// Whether the indices a draw reads from `startIndex` on, offset by `baseVertex`, all name
    /// vertices of the bound vertex buffer.
    bool indicesInside(INT baseVertex, UINT startIndex, UINT count) const;

    VertexFormat m_Format;
    VertexBuffer* m_Stream = nullptr;
    UINT m_StreamOffset = 0, m_StreamStride = 0;
    IndexBuffer* m_Indices = nullptr;
    const ShaderProgram* m_EffectProgram = nullptr;
    FixedFunction m_FixedFunction;
    unsigned m_VertexArray = 0;
};

} // namespace Platform
} // namespace Quarn
