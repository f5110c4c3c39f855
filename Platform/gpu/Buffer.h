#pragma once

#include "Platform/gpu/Resource.h"

#include <cstdint>
#include <vector>

namespace Quarn {
namespace Platform {

/// Bytes on the device, filled through Lock/Unlock; the data stays valid until the buffer
/// is released. VertexBuffer and IndexBuffer are the two kinds the device binds.
class Buffer : public Resource {
public:
    /// Maps `size` bytes from `offset` for writing (size 0: from offset to the end). The
    /// bytes written reach the device at Unlock. Fails when already locked or out of range.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    /// Sends the locked bytes to the device.
    HRESULT Unlock();

    /// Length in bytes.
    UINT length() const { return static_cast<UINT>(m_Shadow.size()); }
    /// Internal: GL buffer name.
    unsigned glBuffer() const { return m_GlBuffer; }
    /// Internal: the bytes as last unlocked (the device checks indices against them).
    const unsigned char* shadow() const { return m_Shadow.data(); }

protected:
    Buffer(unsigned glBuffer, UINT length);
    ~Buffer() override;
    /// Called by Unlock once the bytes have been sent: the whole buffer reads as it is drawn.
    virtual void filled() {}

private:
    unsigned m_GlBuffer = 0;
    std::vector<unsigned char> m_Shadow;
    UINT m_LockOffset = 0;
    UINT m_LockSize = 0;
    bool m_Locked = false;
};

/// Vertex data; made by Device::CreateVertexBuffer.
class VertexBuffer : public Buffer {
public:
    /// The vertex format code given at creation.
    DWORD fvf() const { return m_Fvf; }
    /// Internal: made by the device on a current GL context.
    VertexBuffer(unsigned glBuffer, UINT length, DWORD fvf) : Buffer(glBuffer, length), m_Fvf(fvf) {}

private:
    DWORD m_Fvf = 0;
};

/// 16-bit indices; made by Device::CreateIndexBuffer. Indices come from files: the lowest and
/// highest of the whole buffer are found once each time it is filled, so that a draw can be
/// checked against the vertices bound at that moment without reading every index again.
class IndexBuffer : public Buffer {
public:
    /// Internal: made by the device on a current GL context.
    IndexBuffer(unsigned glBuffer, UINT length) : Buffer(glBuffer, length) {}

    /// The lowest and highest index of the whole buffer as last unlocked (0 before that).
    std::uint16_t lowestIndex() const { return m_Lowest; }
    std::uint16_t highestIndex() const { return m_Highest; }
    /// The lowest and highest of the `count` indices from index `start`, which must lie inside
    /// the buffer (count > 0), read one by one.
    void rangeOf(UINT start, UINT count, std::uint16_t& lowest, std::uint16_t& highest) const;

protected:
    void filled() override;

private:
    std::uint16_t m_Lowest = 0, m_Highest = 0;
};

} // namespace Platform
} // namespace Quarn
