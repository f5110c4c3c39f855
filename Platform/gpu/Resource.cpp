#include "Platform/gpu/Resource.h"

namespace Quarn {
namespace Platform {

DWORD Resource::AddRef() {
    return ++m_RefCount;
}

DWORD Resource::Release() {
    DWORD left = --m_RefCount;
    if (left == 0)
        delete this;
    return left;
}

} // namespace Platform
} // namespace Quarn
