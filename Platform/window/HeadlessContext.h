#pragma once

#include <memory>

namespace Quarn {
namespace Platform {

/// An OpenGL context with no window and no display server: Mesa's surfaceless EGL
/// platform. It has no framebuffer of its own; a Device created while it is current draws
/// into its back buffer as usual and reads pixels back. For tests and tools.
class HeadlessContext {
public:
    /// Creates a 3.3 core context and makes it current on this thread. Throws Fatal
    /// "HeadlessContext - ..." naming the EGL step that failed.
    HeadlessContext();
    /// Releases the context (destroy the devices made on it first).
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    /// The GL renderer's name (for logs).
    const char* renderer() const;
    /// Waits until every GL command given so far has been carried out.
    void finish();

private:
    struct State;
    std::unique_ptr<State> m_State;
};

} // namespace Platform
} // namespace Quarn
