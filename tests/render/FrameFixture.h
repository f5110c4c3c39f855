#pragma once

#include "GPUTex/DeviceFixture.h"
#include "Math/Matrix4x4.h"
#include "game/FrameSnapshot.h"
#include "render/RendererResources.h"

#include <memory>
#include <string>

namespace QuarnTest {

/// A device and the frame renderer set up from pictures made by the test in a folder of its
/// own (the renderer reads data/... relative to the working directory): every surface picture
/// is one flat colour unless the test paints it, so drawn colours can be predicted.
class FrameFixture : public DeviceFixture {
protected:
    /// Device of width x height, physics world, shapes, and a data folder of white pictures.
    void makeFolder(unsigned width, unsigned height);
    /// setupRenderer for rendererWidth x rendererHeight (a size no render target can have puts
    /// the renderer in its compatibility mode).
    void startRenderer(int rendererWidth, int rendererHeight);
    void SetUp() override {}
    void TearDown() override;

    /// Writes data/textures/<name>.png before startRenderer: left half colour a, right half
    /// colour b (RGB).
    void writePicture(const std::string& name, const std::vector<int>& a, const std::vector<int>& b);
    /// A solid box in the physics world added to the scene tables with `kind`; supports carry
    /// the body marker 1.
    void addBox(int kind, float x, float y, float z, float lx, float ly, float lz);
    /// The game's frame block through `view` (level-complete lines on standard error).
    const FrameSnapshot& copy(const Quarn::Math::Matrix4x4& view);
    /// One frame through `view`: the game's frame block, then its world drawn, no overlay.
    void frame(const Quarn::Math::Matrix4x4& view);

    std::unique_ptr<RendererResources> m_Renderer;
    FrameSnapshot m_Frame;

    bool m_PhysicsUp = false;
    std::string m_Folder;
    std::string m_PreviousFolder;
};

} // namespace QuarnTest
