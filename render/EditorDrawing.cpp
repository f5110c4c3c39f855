/*
 * Builds and draws what the level editor adds on and over the ground. gridStrips and outlineStrips
 * turn the view's area and outlines into flat strips, and drawStrips draws each one as the unit
 * box scaled to its sides; drawGhost draws the boxes a click would put up, with blending on.
 * drawEditorView draws the strips first and the ghost last. Every draw goes through the scene
 * effect's Model, UVScale, UVOffset and SrfTex parameters, and each draw overwrites what the one
 * before it set.
 */
#include "render/EditorDrawing.h"

#include "D3DHelpers/D3DException.h"
#include "GPUHelpers/Box.h"
#include "Platform/gpu/Device.h"
#include "game/CrateKind.h"
#include "render/SceneGeometry.h"

#include <cmath>

using namespace Quarn;
using namespace Quarn::Platform;
using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector3f;

namespace {

/// Strips lie this high on the ground: enough for the depth test to keep them over it.
constexpr float s_StripHeight = 0.01f;
// Widths of the strips in world units: grid lines between whole units, grid lines on whole units,
// and the sides of outlines.
constexpr float s_LineWidth = 0.02f;
constexpr float s_UnitLineWidth = 0.05f;
constexpr float s_OutlineWidth = 0.06f;

// The centre sits at half the strip's height, so the strip's bottom rests on the ground plane z =
// 0 and its top is at s_StripHeight.
GroundStrip strip(float x, float y, float sideX, float sideY) {
    return {Vector3f(x, y, s_StripHeight / 2), Vector3f(sideX, sideY, s_StripHeight)};
}

// A coordinate within 1e-4 of a whole number gets the wider line. With a step of 0.5 from 0, the
// lines at 0, 1 and 2 are 0.05 wide and those at 0.5 and 1.5 are 0.02 wide.
float lineWidth(float at) {
    return std::fabs(at - std::round(at)) < 1e-4f ? s_UnitLineWidth : s_LineWidth;
}

void setRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    QUARN_D3D_CHECK(device()->SetRenderState(state, value));
}

// Sets the model matrix and UV scale, then draws the unit box inside one begin/end of the effect.
// The caller must already have set the surface texture and the UV offset.
void drawUnitBox(RendererResources& r, const Matrix4x4& model, const Vector3f& uvScale) {
    r.model.set(model);
    r.uvScale.set(uvScale.x(), uvScale.y(), uvScale.z());
    r.effect.begin();
    GPUHelpers::Box::draw();
    r.effect.end();
}

// One picture and a zero offset serve all the strips, and each strip gets its own sides as its UV
// scale.
void drawStrips(RendererResources& r, const std::vector<GroundStrip>& strips, GPUTex& picture) {
    if (strips.empty())
        return;
    r.srfTex.set(picture.texture());
    r.uvOffset.set(0.0f, 0.0f);
    for (const GroundStrip& s : strips)
        drawUnitBox(r, boxModelMatrix(s.centre, Matrix4x4::identity(), s.sides), s.sides);
}

// The ghost is blended into the frame, so that what stands behind it shows through; where it
// would be refused it wears the arrow picture's stripes instead of its own surfaces.
void drawGhost(RendererResources& r, const FrameSnapshot::EditorView& view) {
    if (view.ghost.empty())
        return;
    GPUTex* pictures[4] = {r.concrete.raw(), r.crate.raw(), r.wood.raw(), r.rust.raw()};
    setRenderState(D3DRS_ALPHABLENDENABLE, 1);
    for (const FrameSnapshot::Box& box : view.ghost) {
        // A kind outside CrateSupport..CrateBeam takes CrateSupport's picture, which keeps the
        // index inside pictures; the placement below still uses the box's own kind.
        const int kind = box.kind >= CrateSupport && box.kind <= CrateBeam ? box.kind : CrateSupport;
        r.srfTex.set((view.ghostRefused ? r.arrow.raw() : pictures[kind])->texture());
        const BoxTexturePlacement placement = boxTexturePlacement(box.kind, box.sides, box.index);
        // A placement without an offset gets a zero one, so no offset from an earlier ghost box
        // carries over.
        r.uvOffset.set(placement.setsOffset ? placement.uvOffset.x() : 0.0f,
                       placement.setsOffset ? placement.uvOffset.y() : 0.0f);
        drawUnitBox(r, box.model, placement.uvScale);
    }
    // Blending is switched off again so that later draws are opaque.
    setRenderState(D3DRS_ALPHABLENDENABLE, 0);
}

} // namespace

std::vector<GroundStrip> gridStrips(const FrameSnapshot::EditorView& view) {
    std::vector<GroundStrip> strips;
    // There is no grid when it is off or when the step is zero, negative or NaN; the negated
    // comparison also rejects NaN.
    if (!view.grid || !(view.step > 0))
        return strips;
    // Line counts are rounded so that an area spanning a whole number of steps gets both edge
    // lines despite float error. For example, minX 0, maxX 4 and step 0.5 give 8 columns, so 9
    // lines at x = 0, 0.5, …, 4.
    const int columns = static_cast<int>(std::round((view.maxX - view.minX) / view.step));
    const int rows = static_cast<int>(std::round((view.maxY - view.minY) / view.step));
    const float midX = (view.minX + view.maxX) / 2, midY = (view.minY + view.maxY) / 2;
    for (int i = 0; i <= columns; ++i) {
        const float x = view.minX + static_cast<float>(i) * view.step;
        strips.push_back(strip(x, midY, lineWidth(x), view.maxY - view.minY));
    }
    for (int i = 0; i <= rows; ++i) {
        const float y = view.minY + static_cast<float>(i) * view.step;
        strips.push_back(strip(midX, y, view.maxX - view.minX, lineWidth(y)));
    }
    return strips;
}

std::vector<GroundStrip> outlineStrips(const std::vector<FrameSnapshot::Outline>& outlines) {
    std::vector<GroundStrip> strips;
    for (const FrameSnapshot::Outline& o : outlines) {
        const float w = s_OutlineWidth;
        // Each side is lengthened by one width so that the four strips overlap at the corners. An
        // outline at (0, 0) with half sides 1 and 2 gives horizontal strips 2.06 long at y = ±2
        // and vertical strips 4.06 long at x = ±1.
        strips.push_back(strip(o.x, o.y - o.halfY, 2 * o.halfX + w, w));
        strips.push_back(strip(o.x, o.y + o.halfY, 2 * o.halfX + w, w));
        strips.push_back(strip(o.x - o.halfX, o.y, w, 2 * o.halfY + w));
        strips.push_back(strip(o.x + o.halfX, o.y, w, 2 * o.halfY + w));
    }
    return strips;
}

// The grid is drawn first, the outlines over it and the ghost last, so the blended ghost mixes
// with the strips already drawn.
void drawEditorView(RendererResources& r, const FrameSnapshot::EditorView& view) {
    drawStrips(r, gridStrips(view), *r.concrete);
    drawStrips(r, outlineStrips(view.outlines), *r.rust);
    drawGhost(r, view);
}
