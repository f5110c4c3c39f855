#pragma once

namespace Quarn {
namespace Mesh {

/// Told when a non-looping keyframe animation reaches its end key (once per pass).
class AnimationEndCallback {
public:
    virtual ~AnimationEndCallback() = default;
    /// Called by the controller's update that first finds the end key reached.
    virtual void onEnd() = 0;
};

} // namespace Mesh
} // namespace Quarn
