#pragma once

#include "Math/Vector.h"
#include "game/FrameSnapshot.h"
#include "render/RendererResources.h"

#include <vector>

// Drawing what the level editor adds to a frame: the grid on the ground, the outlines around
// the builders pointed at, and the ghost of what a click would put up, all with the scene
// effect and the unit box, after the ground.

/// A thin flat box lying on the ground: a line of the grid or a side of an outline.
struct GroundStrip {
    Quarn::Math::Vector3f centre;
    Quarn::Math::Vector3f sides;
};

/// The grid's lines over the view's area, one every step along each axis, those on whole
/// units wider than the rest.
std::vector<GroundStrip> gridStrips(const FrameSnapshot::EditorView& view);

/// The four sides of each outline.
std::vector<GroundStrip> outlineStrips(const std::vector<FrameSnapshot::Outline>& outlines);

/// Draws the editor's additions of `view` with the scene technique active; nothing when the
/// view is empty (outside the editor's screen).
void drawEditorView(RendererResources& resources, const FrameSnapshot::EditorView& view);
