#pragma once

#include "tools/bake/Picture.h"

#include <string>

namespace Quarn {
namespace Bake {

/// Saves a picture through the project's image savers (PNG by the file's extension).
void savePicture(const std::string& path, const Picture& picture);
/// Loads an 8-bit picture through the project's image loaders.
Picture loadPicture(const std::string& path);

} // namespace Bake
} // namespace Quarn
