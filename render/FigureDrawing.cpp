#include "render/FigureDrawing.h"

#include "GPUHelpers/GPUHelpers.h"
#include "Mesh/RagdollController.h"
#include "ODEHelpers/BoxBody.h"
#include "game/Character.h"
#include "game/GameState.h"
#include "render/RendererResources.h"

using namespace Quarn;
using Quarn::Math::Matrix4x4;

void drawFigures(const Matrix4x4& view) {
    RendererResources& r = rendererResources();
    if (r.figureRenderer.isNull())
        return;
    for (const Pointer<Character>& figure : figures) {
        GPUHelpers::setTransform(view * figure->worldMatrix(), GPUHelpers::TRANSFORM_MODELVIEW);
        r.figureRenderer->draw(*figure->controller);
    }
}

void drawRagdollBoxes() {
    if (figures.empty())
        return;
    const Mesh::RagdollController* ragdoll = figures.back()->ragdoll();
    if (ragdoll == nullptr)
        return;
    for (dGeomID geom : ragdoll->geoms())
        if (ODEHelpers::isBox(geom))
            drawBoxGeometry(geom);
}
