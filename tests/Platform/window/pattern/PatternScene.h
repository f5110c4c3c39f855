#pragma once

#include "Platform/gpu/Device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QuarnTest {

/// A picture that shows at once whether the device draws it upright, culls by facing as seen
/// on screen, tests depth and samples render targets the right way up, whatever framebuffer
/// the back buffer is: a red square in the top-left corner, a clockwise triangle in the
/// top-right corner (drawn) and a counter-clockwise one in the bottom-left corner (culled), a
/// far blue square drawn after a near yellow one in the bottom-right corner, and in the centre
/// a render target whose upper half was drawn white over black.
class PatternScene {
public:
    static constexpr unsigned s_Width = 640, s_Height = 480;

    /// A back-buffer pixel (y = 0 the top row) and the colour it must show.
    struct Probe {
        int x, y;
        int r, g, b;
        const char* what;
    };
    /// The points that tell the picture right from wrong.
    static const std::vector<Probe>& probes();

    /// Makes the buffers and textures on `device`.
    explicit PatternScene(Quarn::Platform::Device& device);
    ~PatternScene();
    PatternScene(const PatternScene&) = delete;
    PatternScene& operator=(const PatternScene&) = delete;

    /// Draws the whole picture into the back buffer (between BeginScene and EndScene).
    void draw();
    /// Empty when `rgba` (the back buffer read back, top row first) shows every probe's colour
    /// within 2 per channel; else what is wrong where.
    static std::string check(const std::vector<std::uint8_t>& rgba);

private:
    /// Draws shape number `shape` with `picture` on it, culling as `cull` says.
    void drawShape(unsigned shape, Quarn::Platform::D3DCULL cull, Quarn::Platform::Texture* picture);
    void drawRenderTarget();

    Quarn::Platform::Device& m_Device;
    Quarn::Platform::VertexBuffer* m_Vertices = nullptr;
    std::vector<Quarn::Platform::Texture*> m_Colours;
    Quarn::Platform::Texture* m_Target = nullptr;
};

} // namespace QuarnTest
