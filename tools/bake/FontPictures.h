#pragma once

#include "tools/bake/Picture.h"

namespace Quarn {
namespace Bake {

/// The two font pictures of the overlay: the 94 characters '!' to '~' in code order in one
/// row on black, each glyph one group of lit columns (the double quote two), with blank
/// columns between glyphs, so that the game's font loader cuts exactly 94 glyphs. Both
/// check themselves with that cut and throw Fatal if it would fail.
class FontPictures {
public:
    /// A plain, readable white sans-serif for the rates and credits lines.
    static Picture baseFont();
    /// A bold display face filled with a yellow-to-orange gradient inside a dark outline.
    static Picture gameFont();
};

} // namespace Bake
} // namespace Quarn
