#pragma once

namespace Quarn {
namespace Platform {

/// Asks SDL for the GL context every window of ours gets: OpenGL 3.3 core, double-buffered,
/// with neither depth nor stencil (the device draws into buffers of its own; the window only
/// receives finished frames). Call before the window is created.
void requestWindowContext();

} // namespace Platform
} // namespace Quarn
