/*
 * Builds each frame test's world in its own temporary working folder, whose pictures the renderer
 * then reads. A test calls makeFolder, which sets up the device, the folder of white pictures,
 * physics, the shared shapes and render states. It may repaint pictures with writePicture, then
 * calls startRenderer, adds boxes with addBox and draws with frame. TearDown undoes this in
 * reverse order, but only after a makeFolder that reached physics, so it can be called per case
 * and again by the framework. copy takes the frame block under the world lock, and drawing happens
 * only after the lock is released.
 */
#include "render/FrameFixture.h"

#include "GPUHelpers/Box.h"
#include "GPUHelpers/Square.h"
#include "Image/Image_generic.h"
#include "ODEHelpers/BoxBody.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "game/GameCore.h"
#include "game/GameState.h"
#include "game/PhysicsThread.h"
#include "game/Scene.h"
#include "render/Renderer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace QuarnTest {

namespace {
// Both halves of every default picture are white, so a surface's drawn colour comes from lighting
// alone.
const std::vector<int> s_White = {255, 255, 255};
}

void FrameFixture::makeFolder(unsigned width, unsigned height) {
    makeDevice(width, height);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // Kept so TearDown can return the process here before deleting the folder.
    m_PreviousFolder = cwd;
    std::string pattern = ::testing::TempDir() + "frameXXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed.
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    m_Folder = pattern;
    mkdir((m_Folder + "/data").c_str(), 0755);
    mkdir((m_Folder + "/data/textures").c_str(), 0755);
    ASSERT_EQ(chdir(m_Folder.c_str()), 0);
    for (const char* name : {"arrow", "crate", "wood", "rust", "ground", "concrete"})
        writePicture(name, s_White, s_White);
    Quarn::Image::ImageRGBA logo(8, 4, 255);
    Quarn::Image::saveImage("data/textures/logo.png", logo);

    // m_PhysicsUp is set right after physics starts, and TearDown does nothing while it is false.
    Quarn::ODEHelpers::physicsInit(worldGravity);
    m_PhysicsUp = true;
    Quarn::GPUHelpers::Box::create();
    Quarn::GPUHelpers::Square::create();
    applyFixedRenderStates();
}

void FrameFixture::startRenderer(int rendererWidth, int rendererHeight) {
    // Turned back on before every setup, since setupRenderer may turn shadows off in compatibility
    // mode.
    shadowsEnabled = true;
    m_Renderer = setupRenderer(rendererWidth, rendererHeight);
}

void FrameFixture::TearDown() {
    // A second TearDown after one already run returns here, so a loop's per-case call and the
    // framework's final call do not release things twice.
    if (!m_PhysicsUp)
        return;
    m_PhysicsUp = false;
    // The renderer goes first, then the scene, shapes and physics, and only then is the folder
    // left and deleted.
    m_Renderer.reset();
    clearScene();
    if (Quarn::GPUHelpers::Square::s_Square != nullptr)
        Quarn::GPUHelpers::Square::release();
    if (Quarn::GPUHelpers::Box::s_Box != nullptr)
        Quarn::GPUHelpers::Box::release();
    Quarn::ODEHelpers::physicsTerminate();
    EXPECT_EQ(chdir(m_PreviousFolder.c_str()), 0);
    std::system(("rm -rf '" + m_Folder + "'").c_str());
    DeviceFixture::TearDown();
}

void FrameFixture::writePicture(const std::string& name, const std::vector<int>& a,
                                const std::vector<int>& b) {
    Quarn::Image::ImageRGB picture(16, 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c)
                picture.pixel(x, y)[c] =
                    static_cast<std::uint8_t>(x < 8 ? a[static_cast<size_t>(c)] : b[static_cast<size_t>(c)]);
    Quarn::Image::saveImage("data/textures/" + name + ".png", picture);
}

void FrameFixture::addBox(int kind, float x, float y, float z, float lx, float ly, float lz) {
    const Quarn::ODEHelpers::PhysicsObject box =
        Quarn::ODEHelpers::makeBoxBody(Quarn::Math::Vector3f(lx, ly, lz), 1, Quarn::Math::Vector3f(x, y, z),
                                       0, kind == CrateSupport ? s_SupportBodyMarker : nullptr);
    // The box is appended at index crateCount of the game's crate tables, and the count is then
    // increased.
    size_t i = static_cast<size_t>(crateCount++);
    crateGeoms[i] = box.geom;
    crateBodies[i] = box.body;
    crateKinds[i] = kind;
}

} // namespace QuarnTest

namespace QuarnTest {

const FrameSnapshot& FrameFixture::copy(const Quarn::Math::Matrix4x4& view) {
    // The copy is taken under the same world lock the physics holds while stepping; the guard
    // frees the lock when copy returns.
    std::lock_guard<WorldMutex> lock(worldMutex);
    copyFrame(m_Frame, view, stderr);
    return m_Frame;
}

void FrameFixture::frame(const Quarn::Math::Matrix4x4& view) {
    // The frame block is complete and the lock released before drawWorld starts.
    drawWorld(*m_Renderer, copy(view));
}

} // namespace QuarnTest
