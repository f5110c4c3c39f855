#pragma once

#include "Platform/gpu/Device.h"

#include <functional>

namespace Quarn {
namespace Platform {

/// Shares the first start's shader compiling between two cores.
///
/// On a first start the graphics driver compiles a variant of every shader for the states it
/// is drawn with, while the first frame is drawn, on one thread: about half a second on the
/// software rasteriser. A hidden helper, the same program started again with the same
/// command line, draws that frame too, part by part from its last part to its first, while
/// the game draws it from its first; the driver keeps what the helper compiles in its own
/// disk cache, where the game finds it when it gets there. The helper stops once the game has
/// shown its first frame (or has ended). It never shows its window, plays a sound, prints,
/// runs the physics or saves the scores: it writes only into the shader caches.
class ShaderWarmUp {
public:
    /// Early in start-up, before any thread is made. In the game: starts the helper when this
    /// is a first start (no program kept in the program cache folder) on a machine with a
    /// second core; nothing else happens when it cannot be started. In the helper: ties it to
    /// the game (it ends with it, and in any case after a time limit) and lowers its priority.
    static void begin();
    /// In the game: the first frame has been shown, so the helper can stop.
    static void firstFrameShown();

    /// True in the helper.
    static bool isHelper();
    /// In the helper: draws the frame that `drawFrame` draws on `device`, one group of draws
    /// (see Device::drawOnlyGroup) at a time from the last, until every group has been
    /// drawn or the game has shown its first frame.
    static void drawFrameBackwards(Device& device, const std::function<void()>& drawFrame);
};

} // namespace Platform
} // namespace Quarn
