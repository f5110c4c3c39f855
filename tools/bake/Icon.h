#pragma once

#include "tools/bake/Picture.h"

#include <string>
#include <vector>

namespace Quarn {
namespace Bake {

/// The game's icon for desktop menus: a crate face of the scene's own crate picture in a
/// rounded, dark-rimmed square, with the title's first letter in the title's lettering over
/// it, on a transparent background (RGBA). Painted once at 256 pixels and averaged down to
/// smaller sizes, so that every size shows the same picture.
class Icon {
public:
    /// The sizes of the hicolor icon theme the game installs.
    static const std::vector<int>& sizes();
    /// The icon, size x size pixels.
    static Picture render(int size);
    /// Writes <folder>/<N>x<N>/apps/<name>.png for every size (the hicolor theme's layout).
    static void bake(const std::string& folder, const std::string& name);
};

} // namespace Bake
} // namespace Quarn
