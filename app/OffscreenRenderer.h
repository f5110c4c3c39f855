#pragma once

#include "Memory/Pointer.h"
#include "Mesh/AnimatedMesh.h"
#include "Platform/gpu/Device.h"
#include "Platform/window/HeadlessContext.h"
#include "game/FrameSnapshot.h"
#include "render/RendererResources.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The game's renderer without a window: a GL context of its own and a device of a fixed size,
/// set up as start-up sets up the window's (shadows, figures, overlay) from data/ in the
/// working folder, drawing FrameSnapshots and reading each picture back.
class OffscreenRenderer {
public:
    /// Makes the context, the device and the renderer for width x height. Throws Fatal naming
    /// what could not be made.
    OffscreenRenderer(unsigned width, unsigned height);
    /// Releases the renderer, the device and the context, in that order.
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    /// Draws `frame` as the window would and reads it back into `rgba` (top row first).
    void draw(const FrameSnapshot& frame, std::vector<std::uint8_t>& rgba);
    /// Saves RGBA pixels of this size as an RGB PNG picture (for checking an export).
    void save(const std::vector<std::uint8_t>& rgba, const std::string& file) const;

private:
    unsigned m_Width, m_Height;
    std::unique_ptr<Quarn::Platform::HeadlessContext> m_Context;
    std::unique_ptr<Quarn::Platform::Device> m_Device;
    Quarn::Pointer<Quarn::Mesh::AnimatedMesh> m_Mesh;
    std::unique_ptr<RendererResources> m_Renderer;
};
