/*
 * Finds each glyph's column span in a font picture by scanning for runs of lit columns, and finds
 * the rows that hold lit pixels.
 */
#include "tools/bake/FontCut.h"

namespace Quarn {
namespace Bake {

namespace {

bool columnLit(const Picture& p, int x) {
    for (int y = 0; y < p.height(); ++y) {
        const std::uint8_t* px = p.at(x, y);
        for (int c = 0; c < p.channels(); ++c)
            if (px[c] > 0)
                return true;
    }
    return false;
}

} // namespace

std::vector<GlyphSpan> cutFontPicture(const Picture& picture) {
    std::vector<GlyphSpan> spans;
    int current = '!';
    bool inGlyph = false;
    bool firstQuoteStroke = false;
    int start = 0;
    // Example: the double quote's strokes are lit at columns 10-12 and 15-17. Unlit column 13 only
    // sets firstQuoteStroke, column 15 leaves start at 9, and unlit column 18 pushes {9, 18}. A
    // run still lit at the last column is never pushed, and a glyph lit at column 0 gets start -1.
    for (int x = 0; x < picture.width(); ++x) {
        bool lit = columnLit(picture, x);
        if (lit && !inGlyph) {
            inGlyph = true;
            if (!(current == '"' && firstQuoteStroke))
                start = x - 1;
        } else if (!lit && inGlyph) {
            inGlyph = false;
            if (current == '"' && !firstQuoteStroke) {
                firstQuoteStroke = true;
                continue;
            }
            spans.push_back({start, x});
            ++current;
        }
    }
    return spans;
}

void litRows(const Picture& picture, int& minRow, int& maxRow) {
    minRow = -1;
    maxRow = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint8_t* px = picture.at(x, y);
            bool lit = false;
            for (int c = 0; c < picture.channels(); ++c)
                lit = lit || px[c] > 0;
            // Each row stops at its first lit pixel: minRow is set once, and maxRow moves down
            // with every lit row.
            if (lit) {
                if (minRow < 0)
                    minRow = y;
                maxRow = y;
                break;
            }
        }
    }
}

} // namespace Bake
} // namespace Quarn
