#pragma once

#include "tools/bake/Picture.h"

namespace Quarn {
namespace Bake {

/// The scene's surface pictures, painted procedurally. Every surface tiles without seams:
/// its left column continues its right one and its top row its bottom one.
class SurfaceTextures {
public:
    /// A wooden crate face: a frame of planks, inner boards and a diagonal brace, nailed.
    static Picture crate(int size);
    /// Long-grained wooden boards with knots.
    static Picture wood(int size);
    /// Rusted steel with flakes of old blue paint, pits and run-down streaks.
    static Picture rust(int size);
    /// Cast concrete with blotches, fine grain and air holes.
    static Picture concrete(int size);
    /// A mown lawn with stripes, clumps and worn patches, for the large ground plane.
    static Picture ground(int size);
    /// One white arrow head pointing along -u on black; the red channel is the opacity. The
    /// throw line's u runs from the grip to the cursor and the figure flies the other way, so
    /// the heads show where it will fly.
    static Picture arrow(int width, int height);
};

/// Wood colour at tile coordinates (u, v) in [0, 1): grain running along u.
Colour woodGrain(float u, float v, int rings, unsigned seed);

} // namespace Bake
} // namespace Quarn
