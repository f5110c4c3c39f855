/*
 * Draws each figure's skinned mesh with its own model-view and its slice of the frame's shared
 * bone array; does nothing when there is no figure renderer.
 */
#include "render/FigureDrawing.h"

#include "GPUHelpers/GPUHelpers.h"

using namespace Quarn;
using Quarn::Math::Matrix4x4;

void drawFigures(RendererResources& r, const Matrix4x4& view, const FrameSnapshot& frame) {
    if (r.figureRenderer.isNull())
        return;
    for (const FrameSnapshot::Figure& figure : frame.figures()) {
        GPUHelpers::setTransform(view * figure.world, GPUHelpers::TRANSFORM_MODELVIEW);
        r.figureRenderer->draw(frame.bones().data() + figure.firstBone, figure.boneCount);
    }
}
