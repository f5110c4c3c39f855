#pragma once

namespace Quarn {
namespace Platform {

/// Asks SDL for the GL context every window of ours gets: OpenGL 3.3 core, double-buffered,
/// no alpha (the desktop would show the window through it) and, with `depthStencil`, the back
/// buffer's 24-bit depth with 8-bit stencil, so that at the back buffer's size the device can
/// draw straight into the window (see Device::useWindow). Without them the device draws off
/// screen at every size. Call before the window is created.
void requestWindowContext(bool depthStencil = true);

} // namespace Platform
} // namespace Quarn
