#pragma once

#include "D3DHelpers/FxParameter.h"
#include "D3DHelpers/FxShader.h"
#include "D3DHelpers/FxTechnique.h"
#include "GPUHelpers/Font.h"
#include "GPUTex/GPUTex.h"
#include "GPUTex/RenderTarget.h"
#include "Memory/Pointer.h"
#include "render/AnimatedMeshRenderer.h"

#include <cstdint>

/// Everything the frame and the overlay draw with, made once at start-up by setupRenderer,
/// setupFigureRenderer and setupOverlay, and handed to every drawing call.
struct RendererResources {
    RendererResources() = default;
    RendererResources(const RendererResources&) = delete;
    RendererResources& operator=(const RendererResources&) = delete;

    std::int32_t width = 0;  ///< window width in pixels
    std::int32_t height = 0; ///< window height in pixels

    Quarn::D3DHelpers::FxShader effect; ///< the scene effect
    Quarn::D3DHelpers::FxParameter viewProj, view, lightViewProj, model, throwLineLength, color, lightPos,
        uvScale, uvOffset, srfTex;
    Quarn::D3DHelpers::FxTechnique throwLine, drawShadowMap, scene;

    Quarn::Pointer<Quarn::ShadowDepthTarget> shadowDepth; ///< null in compatibility mode
    Quarn::Pointer<Quarn::ColourlessTarget> shadowColour; ///< null in compatibility mode

    Quarn::Pointer<Quarn::GPUTex> logo, arrow, crate, wood, rust, ground, concrete;

    Quarn::Pointer<Quarn::Mesh::AnimatedMeshRenderer> figureRenderer;
    Quarn::Pointer<Quarn::GPUTex> figureTexture;
    Quarn::D3DHelpers::FxTechnique figureTechnique, pickingTechnique;

    Quarn::Pointer<Quarn::GPUHelpers::Font> baseFont, gameFont;
};
