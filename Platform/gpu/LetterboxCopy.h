#pragma once

namespace Quarn {
namespace Platform {

/// Internal to the device: copies the picture attached as colour 0 of `readFramebuffer`
/// (pictureWidth x pictureHeight, top row first) into `drawFramebuffer` of targetWidth x
/// targetHeight, scaled to fit with its aspect kept and black bars around it (see
/// Letterbox). `bottomRowFirst`: the target keeps its bottom row first, as a window does,
/// so the picture is turned upright on the way. Leaves both framebuffers unbound.
void copyLetterboxed(unsigned readFramebuffer, int pictureWidth, int pictureHeight, unsigned drawFramebuffer,
                     int targetWidth, int targetHeight, bool bottomRowFirst);

} // namespace Platform
} // namespace Quarn
