/*
 * Reference counting over a shape pointer and a counter owned elsewhere; creation goes through
 * SimpleMesh::buildTriangleList with the stored emit function.
 */
#include "GPUHelpers/SharedShape.h"

#include "System/Assert.h"

#include <string>

namespace Quarn {
namespace GPUHelpers {

void SharedShape::require(bool condition, const std::string& text) const {
    if (!condition)
        Errors::assertionFailed(text.c_str(), __FILE__, __LINE__);
}

void SharedShape::create() {
    require(m_Shape == nullptr, std::string(m_Name) + " == NULL");
    m_Shape = SimpleMesh::buildTriangleList(m_Emit);
    // Set to 1, not incremented, since create is the first user.
    m_Users = 1;
}

void SharedShape::acquire() {
    if (m_Users == 0)
        create();
    else
        ++m_Users;
    require(m_Shape != nullptr, std::string(m_Name) + " != NULL");
}

void SharedShape::release() {
    require(m_Users > 0, "s_UsageCounter > 0");
    // The decrement comes first, so only the release that reaches 0 deletes the shape.
    if (--m_Users == 0) {
        delete m_Shape;
        m_Shape = nullptr;
    }
}

void SharedShape::draw() {
    require(m_Shape != nullptr, std::string(m_Name) + " != NULL");
    m_Shape->draw();
}

} // namespace GPUHelpers
} // namespace Quarn
