#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Vector.h"
#include "Memory/Pointer.h"
#include "Mesh/AnimatedMesh.h"
#include "Platform/gpu/Device.h"
#include "Platform/window/HeadlessContext.h"
#include "game/FrameSnapshot.h"
#include "render/RendererResources.h"
#include "support/TestClock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Character;

namespace QuarnTest {

/// The game's world and renderer as start-up makes them, drawn headless from the baked data/
/// folder in the working directory: title scene, levels and figures put together by hand and
/// advanced in fixed 5 ms steps of a test clock, so pictures and timings repeat.
class GameScene {
public:
    /// Device, physics world with its ground, shapes, render states, frame renderer, figure
    /// renderer and overlay for a width x height window. shadows false starts the renderer as
    /// when the shadow map cannot be made.
    GameScene(unsigned width, unsigned height, bool shadows = true);
    ~GameScene();

    /// The title scene: a tower of six crates and one figure dropped limp from above it.
    void buildTitle();
    /// Layout `layout` as buildLevel makes it (the level is then being played).
    void buildLevel(int layout);
    /// A figure at `position` facing `yaw`: running, or standing until thrown.
    Character& addFigure(const Quarn::Math::Vector3f& position, float yaw, bool running);
    /// The figure goes limp, every body given `velocity`.
    void fling(Character& figure, const Quarn::Math::Vector3f& velocity);
    /// Stops simulating the ragdoll of a figure (as for the third-newest figure of the game).
    void freeze(Character& figure);
    /// Advances the world and the three newest figures by ms milliseconds in 5 ms steps.
    void simulate(int ms);
    /// Aims from the newest figure's grip point at the window pixel (x, y).
    void aimAt(float x, float y);
    /// The benchmark's busiest picture: the layout with the most boxes, settled, five figures
    /// thrown into it one after another and a sixth running, the three newest simulated, and
    /// the throw line aimed. Returns the layout.
    int buildBusiestScene();

    /// One whole frame as the window makes it: the game's frame block under the lock, through
    /// the camera at its home pose, then the drawing of its copy.
    void frame();
    /// What the last frame showed.
    const FrameSnapshot& shown() const { return m_Frame; }
    /// The back buffer, RGBA, top row first.
    std::vector<std::uint8_t> pixels();
    /// Saves the back buffer as an RGB PNG picture.
    void save(const std::string& file);

    TestClock& clock() { return m_Clock; }
    Quarn::Platform::Device& device() { return *m_Device; }
    unsigned width() const { return m_Width; }
    unsigned height() const { return m_Height; }

private:
    unsigned m_Width, m_Height;
    TestClock m_Clock;
    std::unique_ptr<Quarn::Platform::HeadlessContext> m_Context;
    std::unique_ptr<Quarn::Platform::Device> m_Device;
    Quarn::Pointer<Quarn::Mesh::AnimatedMesh> m_Mesh;
    std::unique_ptr<RendererResources> m_Renderer;
    FrameSnapshot m_Frame;
};

} // namespace QuarnTest
