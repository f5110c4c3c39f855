/*
 * Draws the two-dimensional layer: the title logo as a textured square, then each line from
 * overlayLines in its font and blend mode. setupOverlay must make the fonts before drawOverlay
 * runs.
 */
#include "render/Overlay.h"

#include "D3DHelpers/D3DException.h"
#include "GPUHelpers/GPUHelpers.h"
#include "GPUHelpers/Square.h"
#include "Platform/gpu/Device.h"

using namespace Quarn;
using namespace Quarn::Platform;
using Quarn::GPUHelpers::Font;
using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector3f;

namespace {

// The logo spans 1.7 of the 2 units of the screen's width and keeps its proportions.
const float s_LogoScale = 0.85f;
const float s_LogoHeight = 0.3f;

void setRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    QUARN_D3D_CHECK(device()->SetRenderState(state, value));
}

// The logo keeps the picture's proportions. A 512 by 256 picture gives an aspect of 0.5, so the
// square is scaled to 0.85 by 0.425 and raised 0.3 above the centre.
void drawLogo(RendererResources& r) {
    GPUHelpers::setOrthoProjection(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f);
    float aspect = static_cast<float>(r.logo->height()) / static_cast<float>(r.logo->width());
    GPUHelpers::setTransform(Matrix4x4::translation(Vector3f(0.0f, s_LogoHeight, 0.0f)) *
                                 Matrix4x4::scale(Vector3f(s_LogoScale, s_LogoScale * aspect, s_LogoScale)),
                             GPUHelpers::TRANSFORM_MODELVIEW);
    QUARN_D3D_CHECK(device()->SetTexture(0, r.logo->texture()));
    setRenderState(D3DRS_ALPHATESTENABLE, 1);
    GPUHelpers::Square::draw();
    setRenderState(D3DRS_ALPHATESTENABLE, 0);
}

void printLine(RendererResources& r, const OverlayLine& line) {
    const Font& font = line.font == OverlayFont::Game ? *r.gameFont : *r.baseFont;
    D3DRENDERSTATETYPE mix =
        line.mix == OverlayMix::AlphaTest ? D3DRS_ALPHATESTENABLE : D3DRS_ALPHABLENDENABLE;
    // The chosen state is on only around the print, so the next line starts with both states off.
    setRenderState(mix, 1);
    font.print(line.text.c_str(), line.x, line.y, line.size);
    setRenderState(mix, 0);
}

} // namespace

void setupOverlay(RendererResources& r) {
    r.baseFont = Pointer<Font>(new Font("data/font/basefont.png"));
    r.gameFont = Pointer<Font>(new Font("data/font/gamefont.png"));
}

void drawOverlay(RendererResources& r, const OverlayState& state) {
    if (state.gameState == GameTitle)
        drawLogo(r);
    // Set after the logo's own projection, so that line positions are fractions of the window,
    // with 0 at the bottom and left.
    GPUHelpers::setOrthoProjection(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    for (const OverlayLine& line : overlayLines(state))
        printLine(r, line);
}
