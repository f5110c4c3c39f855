#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Vector.h"
#include "game/AimLine.h"
#include "game/OverlayState.h"

#include <cstdint>
#include <vector>

/// T(position) * R * S(sides) * T(-0.5, -0.5, -0.5): places the unit box (0..1 on every axis)
/// as a box of the given sides, centred on position and turned by rotation's upper 3 x 3.
Quarn::Math::Matrix4x4 boxModelMatrix(const Quarn::Math::Vector3f& position,
                                      const Quarn::Math::Matrix4x4& rotation,
                                      const Quarn::Math::Vector3f& sides);

/// What one frame shows of the game, the one thing a picture is drawn from: copied out by the
/// frame's locked block (copyFrame) while it holds worldMutex, so that the drawing, and the
/// rasteriser's work behind it, follow after the lock is released: the figures' placements
/// and skinning matrices, the scene boxes, the newest figure's physics boxes when they are
/// shown, the throw line and the overlay's inputs. The buffers are kept from frame to frame;
/// once the busiest scene has been seen, reading allocates nothing.
class FrameSnapshot {
public:
    /// One figure as drawn: its model-to-world transform and its bones' skinning matrices
    /// (boneCount of them in bones(), from firstBone on).
    struct Figure {
        Quarn::Math::Matrix4x4 world;
        std::int32_t firstBone = 0;
        std::int32_t boneCount = 0;
    };

    /// One scene box as drawn.
    struct Box {
        Quarn::Math::Matrix4x4 model; ///< places the unit box (boxModelMatrix)
        Quarn::Math::Vector3f centre; ///< the box geometry's position
        Quarn::Math::Vector3f sides;  ///< side lengths
        std::int32_t kind = 0;        ///< crateKinds entry
        std::int32_t index = 0;       ///< index in the scene-box tables
        bool support = false;         ///< its body carries the support marker
    };

    /// A rectangle drawn on the ground around a builder the level editor points at.
    struct Outline {
        float x = 0, y = 0;         ///< its centre
        float halfX = 0, halfY = 0; ///< half its sides
    };

    /// What the level editor adds to its screen; nothing outside it.
    struct EditorView {
        bool grid = false;             ///< lines on the ground over the level's area
        float minX = 0, maxX = 0;      ///< the area's sides along x
        float minY = 0, maxY = 0;      ///< and along y
        float step = 1;                ///< between two lines
        std::vector<Box> ghost;        ///< what a click would put up, or where a held builder goes
        bool ghostRefused = false;     ///< the level would refuse it there
        std::vector<Outline> outlines; ///< around the builders pointed at and selected
    };

    /// Copies the world the frame shows through `cameraView` (call with worldMutex held): every figure, every
    /// scene box, the physics boxes of the newest figure when showRagdollBoxes is set and it is a ragdoll,
    /// and the aim's throw line (cutThrowLine); on the level editor's screen, its level's boxes in place of
    /// the scene's and what it adds (readEditor).
    void readWorld(const Quarn::Math::Matrix4x4& cameraView);
    /// Copies the overlay's inputs (call with worldMutex held, after the level-complete test).
    void readOverlay();

    /// Marks the frame as one of a recording being watched, for the overlay to say so.
    void markWatched(const WatchOverlay& watch) { m_Overlay.watch = watch; }

    /// The camera's view matrix the frame is seen through.
    const Quarn::Math::Matrix4x4& cameraView() const { return m_CameraView; }
    const std::vector<Figure>& figures() const { return m_Figures; }
    /// Skinning matrices of all figures, one after the other.
    const std::vector<Quarn::Math::Matrix4x4>& bones() const { return m_Bones; }
    /// Scene boxes in table order.
    const std::vector<Box>& boxes() const { return m_Boxes; }
    /// Model matrices of the newest figure's physics boxes; empty when they are not shown.
    const std::vector<Quarn::Math::Matrix4x4>& ragdollBoxes() const { return m_RagdollBoxes; }
    /// The throw line; not visible outside the playing state.
    const AimLine& throwLine() const { return m_ThrowLine; }
    /// The overlay's inputs, as readOverlay copied them.
    const OverlayState& overlay() const { return m_Overlay; }
    /// What the level editor adds; empty outside its screen.
    const EditorView& editor() const { return m_Editor; }

private:
    // A replayed frame fills a snapshot with what was recorded, for the same renderer to draw.
    friend struct ReplayFrame;

    void readFigures();
    void readBoxes();
    void readRagdollBoxes();
    void readEditor();

    Quarn::Math::Matrix4x4 m_CameraView;
    std::vector<Figure> m_Figures;
    std::vector<Quarn::Math::Matrix4x4> m_Bones;
    std::vector<Box> m_Boxes;
    std::vector<Quarn::Math::Matrix4x4> m_RagdollBoxes;
    AimLine m_ThrowLine;
    OverlayState m_Overlay;
    EditorView m_Editor;
};
