/*
 * Builds square, tileable surface pictures (planks, a crate, rust, concrete, lawn) and a
 * monochrome arrow. Each builder visits every pixel, maps its centre to u, v in (0, 1) and layers
 * tiled noise, cell distances and smoothstep masks into a colour. Because the noise periods match
 * their scales, the patterns repeat across the picture's edges. woodGrain is shared: wood calls it
 * per plank, and crate calls it through boardColour for every board and for the diagonal brace.
 * crate also paints nails on top of the boards.
 */
#include "tools/bake/SurfaceTextures.h"

#include "tools/bake/Noise.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quarn {
namespace Bake {

namespace {

constexpr float s_Pi = 3.14159265f;

float fract(float x) {
    return x - std::floor(x);
}

/// Distance between two tile coordinates, going round the tile edges.
float wrappedDistance(float ax, float ay, float bx, float by) {
    // The distance between two points that may wrap around the tile. For example, x = 0.9 and 0.1
    // are 0.2 apart, not 0.8. This holds for coordinates in [0, 1].
    float dx = std::fabs(ax - bx), dy = std::fabs(ay - by);
    dx = std::min(dx, 1.0f - dx);
    dy = std::min(dy, 1.0f - dy);
    return std::sqrt(dx * dx + dy * dy);
}

// A knot's centre in tile coordinates and its radius in the same units.
struct Knot {
    float u, v, radius;
};

/// A crate board: its rectangle in pixels, the grain direction and a seed of its own.
struct Board {
    float x0, y0, x1, y1;
    bool vertical;
    unsigned seed;
};

// along runs with the grain. across is measured in pixels from the board's top or left edge. The
// seed offsets both texture coordinates, so boards do not repeat each other's grain. Rings are
// laid out across v, so they run parallel to the grain.
Colour boardColour(const Board& b, float px, float py, int size) {
    float along = b.vertical ? py : px;
    float across = b.vertical ? px - b.x0 : py - b.y0;
    float width = b.vertical ? b.x1 - b.x0 : b.y1 - b.y0;
    Colour c = woodGrain(fract(along / size + b.seed * 0.37f), fract(across / (size * 2.0f) + b.seed * 0.11f),
                         40, b.seed);
    // Bevelled edges: light on the upper-left, dark on the lower-right.
    float edge = std::min(across, width - across);
    // Darkens by up to 35% at either long edge. The effect is gone 5 px in.
    float shade = 1.0f - 0.35f * (1.0f - smoothstep(0.0f, 5.0f, edge));
    if (across < 4.0f)
        shade += 0.12f * (1.0f - across / 4.0f);
    return c * shade;
}

// The bounds are half-open, so a pixel on the line between two boards falls into only one of them.
bool inside(const Board& b, float x, float y) {
    return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
}

Colour nail(float dx, float dy, float r, const Colour& under) {
    // d is the distance in radii. Outside the head, the colour underneath is returned unchanged,
    // so stacking many nail calls only changes pixels near a nail.
    float d = std::sqrt(dx * dx + dy * dy) / r;
    if (d > 1.0f)
        return under;
    // The light rises where dx + dy is negative, which is the upper-left of the head. It is
    // clamped, plus a small boost towards the centre.
    float light = 0.45f + 0.45f * saturate(-(dx + dy) / (1.5f * r)) + 0.1f * (1.0f - d);
    Colour steel(0.45f * light + 0.1f, 0.45f * light + 0.1f, 0.48f * light + 0.12f);
    // Between 0.8 and 1 radii the steel blends into a halved copy of the colour underneath, giving
    // a soft dark rim.
    return mix(steel, under * 0.5f, smoothstep(0.8f, 1.0f, d));
}

} // namespace

Colour woodGrain(float u, float v, int rings, unsigned seed) {
    // The same three knots serve every seed, but each seed moves them to new places.
    static const Knot knots[] = {{0.21f, 0.34f, 0.035f}, {0.68f, 0.77f, 0.028f}, {0.83f, 0.18f, 0.022f}};
    // The fbm warp shifts the ring coordinate by up to ±2.5 rings so the rings bend. The sine term
    // waves them along u.
    float warp = (tiledFbm(u, v, 3, 4, seed) - 0.5f) * 5.0f;
    float t = v * rings + warp + 1.5f * std::sin(2.0f * s_Pi * (u + 0.13f * seed));
    for (const Knot& k : knots) {
        // fract keeps each moved knot centre inside the tile.
        float ku = fract(k.u + 0.29f * seed), kv = fract(k.v + 0.53f * seed);
        float d = wrappedDistance(u, v, ku, kv);
        // The term peaks at 6 at a knot centre (3r / 0.5r). Its sign flips across the knot's v, so
        // rings on either side are pushed apart and wrap around it.
        t += 3.0f * k.radius / (d + k.radius * 0.5f) * (v >= kv ? 1.0f : -1.0f);
    }
    float ring = fract(t);
    // Only the 0.6..1 part of each ring is darkened, most near 0.9, which gives narrow dark bands
    // between wider light ones.
    float late = smoothstep(0.6f, 0.9f, ring) * (1.0f - smoothstep(0.9f, 1.0f, ring));
    float fibre = tiledNoise2(u * 6.0f, v * 160.0f, 6, 160, seed + 7u);
    float pores = tiledNoise2(u * 24.0f, v * 320.0f, 24, 320, seed + 9u);
    Colour light = Colour::bytes(201, 152, 96), dark = Colour::bytes(138, 88, 46);
    Colour c = mix(light, dark, 0.6f * late + 0.3f * fibre);
    float tone = 0.9f + 0.2f * tiledFbm(u, v, 2, 2, seed + 11u);
    return c * (tone * (0.94f + 0.08f * pores));
}

Picture SurfaceTextures::wood(int size) {
    Picture p(size, size, 3);
    const int boards = 4;
    for (int y = 0; y < size; ++y) {
        // The picture is split into four horizontal planks by integer division. within is the
        // pixel's distance in pixels from the top of its plank.
        int board = y * boards / size;
        float within = (y + 0.5f) - board * (size / float(boards));
        float height = size / float(boards);
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            // Each plank gets its own seed (17, 22, 27, 32) and a u shift of 0.31 per plank, so
            // neighbours differ.
            unsigned seed = 17u + 5u * board;
            // Each board has its own grain; joints between board ends are staggered.
            float shift = 0.31f * board;
            Colour c = woodGrain(fract(u + shift), fract(v + 0.2f * board), 36, seed);
            float edge = std::min(within, height - within);
            // Darkens by up to 45% along each plank's long edges. The effect is gone 3.5 px in.
            c = c * (1.0f - 0.45f * (1.0f - smoothstep(0.0f, 3.5f, edge)));
            // One end joint per plank crosses the tile. Odd planks move it half a tile, which
            // staggers it from the planks next to them.
            float joint = fract(u + shift + 0.5f * (board % 2));
            // The joint's distance in pixels. The crack is darkest on the joint and gone by 2.5
            // px.
            float jd = std::min(joint, 1.0f - joint) * size;
            c = c * (1.0f - 0.5f * (1.0f - smoothstep(0.0f, 2.5f, jd)));
            p.set(x, y, c);
        }
    }
    return p;
}

Picture SurfaceTextures::crate(int size) {
    Picture p(size, size, 3);
    float s = static_cast<float>(size);
    // The frame boards are 11% of the picture wide.
    float frame = s * 0.11f;
    // The first board containing a pixel colours it, so the rails are listed first and take the
    // corners. The stiles fit between them, and the four inner boards fill the opening.
    std::vector<Board> boards;
    // The frame: top and bottom rails run the full width, stiles fit between them.
    boards.push_back({0, 0, s, frame, false, 3});
    boards.push_back({0, s - frame, s, s, false, 4});
    boards.push_back({0, frame, frame, s - frame, true, 5});
    boards.push_back({s - frame, frame, s, s - frame, true, 6});
    // Inner boards behind the brace.
    const int inner = 4;
    float innerWidth = (s - 2 * frame) / inner;
    for (int i = 0; i < inner; ++i)
        boards.push_back(
            {frame + i * innerWidth, frame, frame + (i + 1) * innerWidth, s - frame, true, 8u + i});
    float braceHalf = s * 0.06f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            Colour c;
            for (const Board& b : boards) {
                if (inside(b, px, py)) {
                    c = boardColour(b, px, py, size);
                    // Only the inner boards have seeds from 8 up, which is how they are told apart
                    // here.
                    if (b.seed >= 8)
                        c = c * 0.82f; // inner boards sit deeper
                    break;
                }
            }
            // Diagonal brace from the lower-left to the upper-right corner of the opening.
            bool opening = px > frame && px < s - frame && py > frame && py < s - frame;
            // diag is the signed distance in pixels from the line joining the opening's lower-left
            // and upper-right corners. Pixels within braceHalf of it are brace.
            float diag = ((px - frame) + (py - (s - frame))) / std::sqrt(2.0f);
            if (opening && std::fabs(diag) < braceHalf) {
                // along is the position along the brace. It is used as the grain coordinate, so
                // the brace grain runs diagonally.
                float along = ((px - frame) - (py - (s - frame))) / std::sqrt(2.0f);
                // Here across = diag + braceHalf spans 0..2 braceHalf, so the bevel falls on the
                // brace's own edges.
                Board brace{0, -braceHalf, s * 2, braceHalf, false, 12};
                c = boardColour(brace, along, diag, size);
            } else if (opening && std::fabs(diag) < braceHalf + 4.0f) {
                // For example, the factor is 0.55 right at the brace edge and 0.95 at 4 px away.
                c = c * (0.55f + 0.1f * (std::fabs(diag) - braceHalf)); // shadow of the brace
            }
            // Nails at the frame's corners and the brace's ends.
            const float nailR = s * 0.012f;
            // Eight nails: the frame's four corners, the two ends of the brace 1.45 frame widths
            // in, and the middles of the top and bottom rails.
            const float spots[][2] = {
                {frame * 0.5f, frame * 0.5f},       {s - frame * 0.5f, frame * 0.5f},
                {frame * 0.5f, s - frame * 0.5f},   {s - frame * 0.5f, s - frame * 0.5f},
                {frame * 1.45f, s - frame * 1.45f}, {s - frame * 1.45f, frame * 1.45f},
                {s * 0.5f, frame * 0.5f},           {s * 0.5f, s - frame * 0.5f}};
            // Each nail is drawn over the current colour, so it shows on top of boards, brace and
            // shadow.
            for (const auto& spot : spots)
                c = nail(px - spot[0], py - spot[1], nailR, c);
            // Grime is applied last, over nails as well, at 0.88 to 1.08 of the colour if the fbm
            // stays in 0..1.
            float grime = tiledFbm(px / s, py / s, 4, 4, 99u);
            c = c * (0.88f + 0.2f * grime);
            p.set(x, y, c);
        }
    }
    return p;
}

Picture SurfaceTextures::rust(int size) {
    Picture p(size, size, 3);
    Colour rustLight = Colour::bytes(176, 92, 42), rustDark = Colour::bytes(92, 44, 22);
    Colour rustOrange = Colour::bytes(205, 118, 50), paint = Colour::bytes(92, 110, 112);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            float base = tiledFbm(u, v, 4, 6, 31u);
            float fine = tiledFbm(u, v, 32, 3, 37u);
            // The base fbm is stretched by 1.6 and clamped. Values below about 0.19 give dark rust
            // and values above about 0.81 give light rust.
            Colour c = mix(rustDark, rustLight, saturate(base * 1.6f - 0.3f));
            c = mix(c, rustOrange, smoothstep(0.55f, 0.8f, fine) * 0.6f);
            // Streaks where water ran down.
            float streak = tiledNoise2(u * 48.0f, v * 3.0f, 48, 3, 41u);
            // The noise is scaled 48 times across u but only 3 times down v, so bands run
            // vertically.
            c = c * (0.8f + 0.35f * streak);
            // Remains of the old paint, with a dark rim where it flakes.
            float paintMask = tiledFbm(u, v, 3, 5, 43u);
            // Paint covers the metal where the mask is above 0.65.
            float flake = smoothstep(0.62f, 0.65f, paintMask);
            // The rim is only the band just below the paint's edge, 0.57 to 0.62, darkened so the
            // flakes look lifted.
            float rim = smoothstep(0.57f, 0.62f, paintMask) * (1.0f - flake);
            Colour painted = paint * (0.85f + 0.3f * fine);
            c = mix(c, rustDark * 0.7f, rim * 0.8f);
            c = mix(c, painted, flake);
            // Pits.
            CellDistance cell = tiledCells(u, v, 16, 47u);
            // The pit radius is fixed per cell from its id, 0.08 to 0.33 in cell-distance units.
            float pitSize = 0.08f + 0.25f * hashUnit(cell.id, 3);
            float pit = (1.0f - smoothstep(pitSize * 0.4f, pitSize, cell.nearest)) *
                        (hashUnit(cell.id) > 0.75f ? 1.0f : 0.0f);
            c = mix(c, rustDark * 0.6f, 0.7f * pit * (1.0f - flake));
            p.set(x, y, c);
        }
    }
    return p;
}

Picture SurfaceTextures::concrete(int size) {
    Picture p(size, size, 3);
    Colour grey = Colour::bytes(150, 148, 142);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            float blotch = tiledFbm(u, v, 3, 5, 61u);
            float grain = tiledNoise(u * 128.0f, v * 128.0f, 128, 63u);
            // This grain is hashed per pixel, not per u, v, so it depends on the picture size
            // rather than on a fixed pattern.
            float sand = hashUnit(static_cast<unsigned>(x), static_cast<unsigned>(y), 65u);
            float coarse = tiledFbm(u, v, 8, 4, 71u);
            Colour c = grey * (0.78f + 0.4f * blotch + 0.12f * (coarse - 0.5f));
            c = c * (0.93f + 0.08f * grain + 0.06f * (sand - 0.5f));
            // Small air holes with a darker inside and a light lip.
            CellDistance cell = tiledCells(u, v, 28, 67u);
            // Only cells whose hash exceeds 0.85 get an air hole. The radius multiplies two
            // hashes, which favours small holes over large ones.
            if (hashUnit(cell.id, 1) > 0.85f) {
                float r = 0.05f + 0.14f * hashUnit(cell.id, 2) * hashUnit(cell.id, 3);
                float hole = 1.0f - smoothstep(r * 0.7f, r, cell.nearest);
                c = c * (1.0f - 0.45f * hole);
            }
            // Faint stains running down.
            float stain = tiledNoise2(u * 20.0f, v * 2.0f, 20, 2, 69u);
            c = c * (0.95f + 0.07f * stain);
            p.set(x, y, c);
        }
    }
    return p;
}

Picture SurfaceTextures::ground(int size) {
    // The ground picture is stretched once over the whole 32-unit field, about sixteen pixels
    // a unit: it shows a mown lawn (broad stripes of the mower, soft clumps, a few worn
    // patches) rather than single blades, which would smear into streaks at that scale.
    Picture p(size, size, 3);
    Colour grassDark = Colour::bytes(58, 104, 38), grassLight = Colour::bytes(96, 146, 56);
    Colour worn = Colour::bytes(128, 128, 70);
    const int stripes = 16;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            // cos(2pi × 8u) makes 8 light and 8 dark bands across u. The smoothstep sharpens their
            // borders.
            float band = 0.5f + 0.5f * std::cos(2.0f * s_Pi * stripes * 0.5f * u);
            float stripe = smoothstep(0.3f, 0.7f, band);
            float large = tiledFbm(u, v, 4, 4, 81u);
            // The mix weight is 0.25 plus 0.35 for light stripes, moved up or down by the clump
            // and large-scale noise around their midpoint 0.5.
            float clumps = tiledFbm(u, v, 24, 3, 83u);
            float speckle = tiledNoise(u * 128.0f, v * 128.0f, 128, 85u);
            Colour c = mix(grassDark, grassLight,
                           0.25f + 0.35f * stripe + 0.5f * (clumps - 0.5f) + 0.4f * (large - 0.5f));
            c = c * (0.94f + 0.1f * speckle);
            float wear = tiledFbm(u, v, 3, 4, 87u);
            // Worn patches appear where the wear fbm passes 0.64 and are full past 0.74. They
            // never go beyond 55% of the worn colour.
            c = mix(c, worn * (0.9f + 0.15f * clumps), 0.55f * smoothstep(0.64f, 0.74f, wear));
            p.set(x, y, c);
        }
    }
    return p;
}

Picture SurfaceTextures::arrow(int width, int height) {
    Picture p(width, height, 3);
    // Each pixel is tested at a 4 × 4 grid of points. The fraction that hit becomes its grey
    // level, which smooths the edges.
    const int samples = 4;
    float h = static_cast<float>(height);
    float tipX = width * 0.82f, backX = width * 0.18f;
    float halfOpen = h * 0.42f, thickness = width * 0.22f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    // Measured from the right edge: the head points along -u.
                    float px = width - (x + (sx + 0.5f) / samples), py = y + (sy + 0.5f) / samples;
                    // px counts from the right edge, so the tip lies at tipX from the right, which
                    // is 18% of the width from the left. off is the distance from the middle row.
                    float off = std::fabs(py - h * 0.5f);
                    // A chevron: between the outer edge (tip to the open ends) and the same
                    // edge moved back by the stroke thickness.
                    float outer = tipX - off * (tipX - backX) / halfOpen;
                    // For example, with a 64 × 64 picture the middle row is hit for px between
                    // 38.4 and 52.48. At off = 26.88 the stroke has moved back to px 11.52.
                    if (off <= halfOpen && px <= outer && px >= outer - thickness)
                        ++hits;
                }
            }
            // The coverage goes in 1/16 steps, from 0 (no sample inside) to 1 (all inside).
            float m = hits / float(samples * samples);
            p.set(x, y, Colour(m, m, m));
        }
    }
    return p;
}

} // namespace Bake
} // namespace Quarn
