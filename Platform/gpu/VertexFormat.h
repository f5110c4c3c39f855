#pragma once

#include "Platform/gpu/DeviceTypes.h"

#include <vector>

namespace Quarn {
namespace Platform {

/// Internal to the device: a vertex format code (see D3DFVF_*) as the attribute slots its
/// fields feed, by semantic: position 0, normal 1, texture sets 0 to 2 in slots 2 to 4 (further
/// sets are skipped over).
class VertexFormat {
public:
    /// The number of attribute slots a format can feed.
    static constexpr int s_Slots = 5;

    /// Takes a format code; false, leaving no fields, for a code this device cannot draw.
    bool set(DWORD fvf);
    /// Whether no format has been taken (or the last one was refused).
    bool empty() const { return m_Fields.empty(); }
    /// Points the attribute slots at the vertices of the buffer bound to GL_ARRAY_BUFFER, of
    /// `stride` bytes from byte `offset`, and turns the slots the format does not feed off.
    void bindAttributes(UINT offset, UINT stride) const;

private:
    /// One field of a vertex: attribute slot (-1: skipped), floats, byte offset.
    struct Field {
        int slot;
        int floats;
        int offset;
    };
    std::vector<Field> m_Fields;
};

} // namespace Platform
} // namespace Quarn
