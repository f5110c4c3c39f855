#pragma once

#include "tools/bake/Picture.h"

#include <string>

namespace Quarn {
namespace Bake {

/// The title picture: "Tumblewreck" in bold, bouncing, tilted letters of alternating warm
/// and cool colours inside a thick dark outline with a drop shadow, on a transparent
/// background (RGBA). The title screen draws it with an alpha test, so the colour under
/// every half-covered edge pixel is the outline's, never a blend with black.
class Logo {
public:
    static Picture render(int width, int height);
    /// Any text in the title's lettering, as large as fits the picture.
    static Picture render(int width, int height, const std::string& text);
};

} // namespace Bake
} // namespace Quarn
