#pragma once

#include "tools/bake/BodyMesh.h"
#include "tools/bake/Picture.h"
#include "tools/bake/Pose.h"

namespace Quarn {
namespace Bake {

/// A small software rasteriser for looking at the character without the game: skins the
/// body with a pose, draws it textured and lit with a depth buffer, back faces culled by
/// their winding (so a mesh wound the wrong way shows up hollow).
class Preview {
public:
    Preview(int width, int height)
        : m_Picture(width, height, 3), m_Depth(std::size_t(width) * height, -1e9f) {}

    /// Fills the picture with a backdrop.
    void clear(const Colour& top, const Colour& bottom);
    /// Draws the body posed, turned by `yaw` degrees about the vertical (0: facing the viewer),
    /// `pixelsPerUnit` large with the feet at the picture row `groundRow`.
    void draw(const Skeleton& skeleton, const BodyMesh& body, const Pose& pose, const Picture& texture,
              float yaw, float pixelsPerUnit, float groundRow);

    const Picture& picture() const { return m_Picture; }

private:
    Picture m_Picture;
    std::vector<float> m_Depth;
};

/// Copies `tile` into `sheet` with its top-left corner at (x, y).
void blit(Picture& sheet, const Picture& tile, int x, int y);

} // namespace Bake
} // namespace Quarn
