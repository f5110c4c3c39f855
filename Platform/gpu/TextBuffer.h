#pragma once

#include "Platform/gpu/Resource.h"

#include <string>

namespace Quarn {
namespace Platform {

/// A block of bytes handed back by the effect compiler (its error text, zero-terminated).
class TextBuffer : public Resource {
public:
    /// Holds a copy of `text` (a terminating zero is kept after it).
    explicit TextBuffer(const std::string& text) : m_Text(text) {}
    /// The first byte.
    void* GetBufferPointer() { return &m_Text[0]; }
    /// Size in bytes, the terminating zero included.
    DWORD GetBufferSize() const { return static_cast<DWORD>(m_Text.size() + 1); }

private:
    std::string m_Text;
};

} // namespace Platform
} // namespace Quarn
