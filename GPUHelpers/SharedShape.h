#pragma once

#include "GPUHelpers/SimpleMesh.h"

#include <string>

namespace Quarn {
namespace GPUHelpers {

/// The reference counting the process-wide shapes share: the first user builds the shape, the
/// last one destroys it. Works on the shape class's own pointer and counter, and its
/// assertions name them ("<name> == NULL", "<name> != NULL", "s_UsageCounter > 0").
class SharedShape {
public:
    /// The shape kept in `shape` and counted in `users`, built by `emit`, called `name`.
    SharedShape(SimpleMesh*& shape, int& users, void (*emit)(SimpleMesh&), const char* name)
        : m_Shape(shape), m_Users(users), m_Emit(emit), m_Name(name) {}

    /// Builds the shape, which must not exist yet; counts as its first user.
    void create();
    /// Takes a reference, building the shape when it has no user yet.
    void acquire();
    /// Drops a reference; the last one destroys the shape.
    void release();
    /// Draws the shape, which must exist.
    void draw();

private:
    void require(bool condition, const std::string& text) const;

    SimpleMesh*& m_Shape;
    int& m_Users;
    void (*m_Emit)(SimpleMesh&);
    const char* m_Name;
};

} // namespace GPUHelpers
} // namespace Quarn
