/*
 * Holds the vertex format, stream 0, the index buffer and the program choice, and issues the GL
 * draw calls. The setters only store values. Each draw calls prepare, which binds the targets,
 * applies the DeviceStates, picks the effect program or the fixed-function one, and binds the
 * vertex array and attributes. The draw then checks that every vertex and index it reads lies
 * inside the bound buffers, returning D3DERR_INVALIDCALL without drawing when a check fails.
 */
#include "Platform/gpu/DrawSubmission.h"

#include "Platform/gpu/DeviceStates.h"
#include "Platform/gpu/RenderTargets.h"
#include "System/Fatal.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <string>

namespace Quarn {
namespace Platform {

// The GL context must be current, since the program and the vertex array are created here. The
// build log goes into the Fatal message.
DrawSubmission::DrawSubmission(const ProgramCache* programs) {
    std::string log;
    if (!m_FixedFunction.build(log, programs))
        throw Errors::Fatal("Device - cannot build the fixed-function program: %s", log.c_str());
    glGenVertexArrays(1, &m_VertexArray);
}

DrawSubmission::~DrawSubmission() {
    replaceReference(m_Stream, static_cast<VertexBuffer*>(nullptr));
    replaceReference(m_Indices, static_cast<IndexBuffer*>(nullptr));
    m_FixedFunction.destroy();
    glDeleteVertexArrays(1, &m_VertexArray);
}

HRESULT DrawSubmission::setFVF(DWORD fvf) {
    return m_Format.set(fvf) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT DrawSubmission::setStreamSource(UINT stream, VertexBuffer* buffer, UINT offset, UINT stride) {
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    // The offset and stride are stored unchecked. A stride of 0 makes prepare refuse every draw.
    replaceReference(m_Stream, buffer);
    m_StreamOffset = offset;
    m_StreamStride = stride;
    return D3D_OK;
}

HRESULT DrawSubmission::setIndices(IndexBuffer* buffer) {
    replaceReference(m_Indices, buffer);
    return D3D_OK;
}

bool DrawSubmission::prepare(RenderTargets& targets, const DeviceStates& states) {
    // targets.bind() runs first, so its binding happens even when a later check refuses the draw.
    if (!targets.bind() || m_Stream == nullptr || m_StreamStride == 0 || m_Format.empty())
        return false;
    states.applyRenderStates(targets.hasDepth());
    const ShaderProgram& program = m_EffectProgram != nullptr ? *m_EffectProgram : m_FixedFunction.program();
    // The program is put in use before the alpha test and fixed-function uniforms are set, because
    // glUniform acts on the program in use.
    glUseProgram(program.program);
    states.applyAlphaTest(program);
    // With an effect program set, its own uniforms and textures are left as the effect set them.
    if (m_EffectProgram == nullptr)
        states.applyFixedFunction(m_FixedFunction);
    glBindVertexArray(m_VertexArray);
    // GL_ARRAY_BUFFER is bound before bindAttributes, since vertex attribute pointers capture the
    // buffer bound when they are set.
    glBindBuffer(GL_ARRAY_BUFFER, m_Stream->glBuffer());
    m_Format.bindAttributes(m_StreamOffset, m_StreamStride);
    return true;
}

HRESULT DrawSubmission::drawPrimitive(RenderTargets& targets, const DeviceStates& states,
                                      D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    if (type != D3DPT_TRIANGLELIST || primitiveCount == 0 || !prepare(targets, states))
        return D3DERR_INVALIDCALL;
    // Every vertex read must lie inside the buffer.
    std::uint64_t last = static_cast<std::uint64_t>(startVertex) + 3ull * primitiveCount;
    // Example: startVertex 10, 2 triangles, stride 32, offset 0 gives last 16, so 512 bytes must
    // fit. The 64-bit arithmetic keeps large counts from wrapping.
    if (m_StreamOffset + last * m_StreamStride > m_Stream->length())
        return D3DERR_INVALIDCALL;
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(startVertex), static_cast<GLsizei>(3 * primitiveCount));
    return D3D_OK;
}

bool DrawSubmission::indicesInside(INT baseVertex, UINT startIndex, UINT count) const {
    // inside adds baseVertex in signed 64-bit arithmetic. The lowest result must not be negative,
    // and the vertex after the highest must end within the buffer.
    const auto inside = [&](std::uint16_t lowestIndex, std::uint16_t highestIndex) {
        std::int64_t lowest = static_cast<std::int64_t>(baseVertex) + lowestIndex;
        std::int64_t last = static_cast<std::int64_t>(baseVertex) + highestIndex;
        return lowest >= 0 &&
               m_StreamOffset + static_cast<std::uint64_t>(last + 1) * m_StreamStride <= m_Stream->length();
    };
    // Testing the buffer's extreme indices first avoids scanning this draw's indices whenever the
    // whole buffer fits.
    if (inside(m_Indices->lowestIndex(), m_Indices->highestIndex()))
        return true;
    // Some index of the buffer lies outside; only then are this draw's own read.
    std::uint16_t lowest = 0, highest = 0;
    // Example: baseVertex -4 with a buffer whose lowest index is 2 fails the first test, so only
    // the indices this draw reads decide.
    m_Indices->rangeOf(startIndex, count, lowest, highest);
    return inside(lowest, highest);
}

HRESULT DrawSubmission::drawIndexedPrimitive(RenderTargets& targets, const DeviceStates& states,
                                             D3DPRIMITIVETYPE type, INT baseVertex, UINT startIndex,
                                             UINT primitiveCount) {
    // prepare must succeed before indicesInside runs, because prepare guarantees that m_Stream is
    // set.
    if (type != D3DPT_TRIANGLELIST || primitiveCount == 0 || m_Indices == nullptr ||
        !prepare(targets, states))
        return D3DERR_INVALIDCALL;
    std::uint64_t count = 3ull * primitiveCount;
    // Indices take 2 bytes each. Example: startIndex 6 with one triangle needs 18 bytes in the
    // index buffer.
    if ((startIndex + count) * 2 > m_Indices->length())
        return D3DERR_INVALIDCALL;
    // Indices come from files: every one this draw reads must name a vertex of the bound buffer.
    if (!indicesInside(baseVertex, startIndex, static_cast<UINT>(count)))
        return D3DERR_INVALIDCALL;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Indices->glBuffer());
    // The element offset is startIndex * 2 bytes, passed as a pointer value as GL expects. GL adds
    // baseVertex to each index.
    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * 2),
                             baseVertex);
    return D3D_OK;
}

} // namespace Platform
} // namespace Quarn
