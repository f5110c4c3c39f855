#include "Platform/gpu/Resource.h"

#include "Platform/gpu/Device.h"

namespace Quarn {
namespace Platform {

DWORD Resource::AddRef() {
    return ++m_RefCount;
}

DWORD Resource::Release() {
    DWORD left = --m_RefCount;
    if (left == 0 && mayDeleteHere())
        delete this;
    return left;
}

bool Resource::mayDeleteHere() {
    // GL objects can only be deleted where their context is current. The last reference is
    // dropped elsewhere only while the process ends on another thread: when the display goes
    // away, the window system's library ends the process from whichever thread found out,
    // and with the driver's own GL thread that may be one without a context. The process
    // takes the object back as it ends.
    const Device* device = Device::current();
    return device == nullptr || device->onContextThread();
}

} // namespace Platform
} // namespace Quarn
