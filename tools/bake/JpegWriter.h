#pragma once

#include "tools/bake/Picture.h"

#include <string>

namespace Quarn {
namespace Bake {

/// Writes a 3-channel picture as a baseline RGB JPEG with libjpeg (the same bytes for the
/// same picture and quality). Throws Fatal naming the file when it cannot be written.
void writeJpeg(const std::string& path, const Picture& picture, int quality);

} // namespace Bake
} // namespace Quarn
