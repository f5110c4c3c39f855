#pragma once

#include "Platform/gpu/DeviceTypes.h"

namespace Quarn {
namespace Platform {

/// Base of every device object: a reference count that starts at 1 for the creator.
/// AddRef takes one more reference; Release drops one and destroys the object at zero.
/// Objects handed out by Get... calls (surfaces, the bound targets) come with a reference
/// the caller must Release.
class Resource {
public:
    /// Takes a reference; returns the new count.
    virtual DWORD AddRef();
    /// Drops a reference, destroying the object when none is left; returns the new count.
    virtual DWORD Release();

protected:
    Resource() = default;
    virtual ~Resource() = default;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

private:
    /// False on a thread where the device's GL context is not current: the object is left
    /// to the end of the process instead of being destroyed there.
    static bool mayDeleteHere();

    DWORD m_RefCount = 1;
};

/// Replaces a held reference: takes one on `next`, then drops the one on `held` (either may be
/// null), so that holding the same object again never lets it go.
template <typename T_Resource> void replaceReference(T_Resource*& held, T_Resource* next) {
    if (next != nullptr)
        next->AddRef();
    if (held != nullptr)
        held->Release();
    held = next;
}

} // namespace Platform
} // namespace Quarn
