#include "render/FigureDrawing.h"

#include "GPUHelpers/GPUHelpers.h"
#include "render/RendererResources.h"

using namespace Quarn;
using Quarn::Math::Matrix4x4;

void drawFigures(const Matrix4x4& view, const FrameSnapshot& frame) {
    RendererResources& r = rendererResources();
    if (r.figureRenderer.isNull())
        return;
    for (const FrameSnapshot::Figure& figure : frame.figures()) {
        GPUHelpers::setTransform(view * figure.world, GPUHelpers::TRANSFORM_MODELVIEW);
        r.figureRenderer->draw(frame.bones().data() + figure.firstBone, figure.boneCount);
    }
}

void drawRagdollBoxes(const FrameSnapshot& frame) {
    for (const Matrix4x4& model : frame.ragdollBoxes())
        drawBoxModel(model);
}
