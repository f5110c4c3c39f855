/*
 * Turns a vertex format code into a list of float fields, each with an attribute slot and a byte
 * offset, then points GL's vertex attribute arrays at a buffer from that list. set must succeed
 * before bindAttributes gives a layout; a refused code leaves the list empty.
 */
#include "Platform/gpu/VertexFormat.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace Quarn {
namespace Platform {

bool VertexFormat::set(DWORD fvf) {
    m_Fields.clear();
    const DWORD known = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEXCOUNT_MASK | 0xffff0000u;
    if ((fvf & ~known) != 0 || (fvf & D3DFVF_XYZ) == 0)
        return false;
    int offset = 0;
    m_Fields.push_back({0, 3, offset});
    offset += 12;
    if (fvf & D3DFVF_NORMAL) {
        m_Fields.push_back({1, 3, offset});
        offset += 12;
    }
    DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (sets > 8) {
        m_Fields.clear();
        return false;
    }
    // Two size bits per texture set, from bit 16 up, pick its floats: code 0 gives 2, 1 gives 3, 2
    // gives 4 and 3 gives 1. Position, normal and one set of code 0 land at offsets 0, 12 and 24,
    // a 32-byte vertex.
    static const int s_Floats[4] = {2, 3, 4, 1};
    for (DWORD set = 0; set < sets; ++set) {
        int floats = s_Floats[(fvf >> (16 + 2 * set)) & 3];
        m_Fields.push_back({set < 3 ? static_cast<int>(2 + set) : -1, floats, offset});
        offset += floats * 4;
    }
    return true;
}

void VertexFormat::bindAttributes(UINT offset, UINT stride) const {
    bool used[s_Slots] = {};
    for (const Field& f : m_Fields) {
        if (f.slot < 0)
            continue;
        used[f.slot] = true;
        glEnableVertexAttribArray(static_cast<GLuint>(f.slot));
        glVertexAttribPointer(static_cast<GLuint>(f.slot), f.floats, GL_FLOAT, GL_FALSE,
                              static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(offset + f.offset)));
    }
    for (int s = 0; s < s_Slots; ++s)
        if (!used[s])
            glDisableVertexAttribArray(static_cast<GLuint>(s));
}

} // namespace Platform
} // namespace Quarn
