#pragma once

#include "tools/bake/Picture.h"

#include <vector>

namespace Quarn {
namespace Bake {

/// The columns of one glyph as the game's font loader cuts them: `start` is one column
/// before the first lit column, `end` the first unlit column after the glyph.
struct GlyphSpan {
    int start;
    int end;
};

/// Cuts a font picture the way the game's font loader does: glyphs from '!' on, one per
/// group of lit columns (a column is lit when any byte of any pixel in it is above 0), the
/// double quote alone made of two groups. Returns every glyph ended by an unlit column;
/// the loader accepts the picture only when there are exactly 94.
std::vector<GlyphSpan> cutFontPicture(const Picture& picture);

/// The first and last rows holding a lit pixel (-1, -1 for a black picture).
void litRows(const Picture& picture, int& minRow, int& maxRow);

} // namespace Bake
} // namespace Quarn
