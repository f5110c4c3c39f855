/*
 * Builds the game's renderer without a window and turns FrameSnapshots into RGBA pixels. The
 * constructor makes the headless context and device first, then the shared box helper, the
 * renderer, the character mesh and its figure setup, the square helper and the overlay. draw
 * renders one frame through drawFrame and reads the back buffer into the caller's vector; save
 * writes such pixels at the size given at construction.
 */
#include "app/OffscreenRenderer.h"

#include "GPUHelpers/Box.h"
#include "GPUHelpers/Square.h"
#include "Image/Image.h"
#include "System/Fatal.h"
#include "render/Overlay.h"
#include "render/Renderer.h"

namespace {
const char* const s_CharacterFile = "data/characters/male.animesh";
}

OffscreenRenderer::OffscreenRenderer(unsigned width, unsigned height)
    : m_Width(width), m_Height(height), m_Context(new Quarn::Platform::HeadlessContext()),
      m_Device(new Quarn::Platform::Device(width, height)) {
    Quarn::GPUHelpers::Box::create();
    m_Device->SetRenderState(Quarn::Platform::D3DRS_CULLMODE, Quarn::Platform::D3DCULL_CCW);
    applyFixedRenderStates();
    // Shadows are switched on before setupRenderer, so the renderer is built with them.
    shadowsEnabled = true;
    m_Renderer = setupRenderer(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    m_Mesh = Quarn::Pointer<Quarn::Mesh::AnimatedMesh>(new Quarn::Mesh::AnimatedMesh());
    m_Mesh->load(s_CharacterFile);
    setupFigureRenderer(*m_Renderer, m_Mesh);
    Quarn::GPUHelpers::Square::create();
    setupOverlay(*m_Renderer);
    // The fixed render states are set once more after the overlay's setup, just before any draw.
    applyFixedRenderStates();
}

OffscreenRenderer::~OffscreenRenderer() {
    // Teardown runs roughly in reverse: the renderer before the helpers and mesh it was set up
    // with, and the device before the context it was made in.
    m_Renderer.reset();
    Quarn::GPUHelpers::Square::release();
    Quarn::GPUHelpers::Box::release();
    m_Mesh = Quarn::Pointer<Quarn::Mesh::AnimatedMesh>();
    m_Device.reset();
    m_Context.reset();
}

void OffscreenRenderer::draw(const FrameSnapshot& frame, std::vector<std::uint8_t>& rgba) {
    drawFrame(*m_Renderer, frame);
    // A failed read-back throws Fatal instead of handing back the vector as if it held the
    // picture.
    if (Quarn::Platform::FAILED(m_Device->readBackBuffer(rgba)))
        throw Quarn::Errors::Fatal("OffscreenRenderer - cannot read the picture back");
}

void OffscreenRenderer::save(const std::vector<std::uint8_t>& rgba, const std::string& file) const {
    // The width and height come from construction, so rgba must hold a picture of that size.
    Quarn::Image::saveRgbaPixels(file, rgba, static_cast<int>(m_Width), static_cast<int>(m_Height));
}
