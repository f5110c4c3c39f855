#pragma once

#include <string>

namespace Quarn {
namespace Bake {

/// Writes every file the game reads from data/, and preview sheets to look at them.
class Baker {
public:
    /// Bakes characters/, textures/, font/ and sounds/ below `dataDir` (created if needed).
    /// The same bytes on every run. Throws Fatal naming the file on any failure.
    static void bake(const std::string& dataDir);
    /// Writes PNG sheets of the textures, fonts, logo and character (bind pose, run cycle,
    /// idle, walk and side step) into `dir`, and prints the model's figures.
    static void preview(const std::string& dir);
};

/// Writes bytes to a file, creating its folder; throws Fatal naming the file on failure.
void writeFile(const std::string& path, const std::string& bytes);

} // namespace Bake
} // namespace Quarn
