#pragma once

#include "game/FrameSnapshot.h"
#include "game/Sounds.h"

#include <cstdint>
#include <vector>

/// One frame of a replay: what a FrameSnapshot held when the frame was shown live, and when
/// (ms since the run began). A recording copies it out of the snapshot; a replay file gives it
/// back, every number within the storage's quantisation of what was shown.
struct ReplayFrame {
    std::int64_t timeMs = 0;                          ///< since the run's first frame
    Quarn::Math::Matrix4x4 cameraView;                ///< the camera the frame was seen through
    std::vector<FrameSnapshot::Figure> figures;       ///< placements, bones() ranges
    std::vector<Quarn::Math::Matrix4x4> bones;        ///< every figure's skinning matrices
    std::vector<FrameSnapshot::Box> boxes;            ///< scene boxes in table order
    std::vector<Quarn::Math::Matrix4x4> ragdollBoxes; ///< the newest figure's physics boxes, when shown
    AimLine throwLine;                                ///< the throw line
    OverlayState overlay;                             ///< the overlay's inputs

    /// Takes everything a replay keeps from `shown`, reusing this frame's buffers.
    void copyFrom(const FrameSnapshot& shown, std::int64_t time);
    /// Puts the recorded frame into `frame` for drawing, reusing its buffers; what the level
    /// editor adds is emptied and the overlay is not marked as watched.
    void showIn(FrameSnapshot& frame) const;
};

/// A sound the game started during a run, and when (ms since the run's first frame).
struct ReplaySound {
    GameSound sound = GameSound::Throw;
    std::int64_t timeMs = 0;
};
