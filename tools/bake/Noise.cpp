/*
 * Deterministic noise for baking. An integer hash turns coordinates and a seed into values in [0,
 * 1). Lattice noise interpolates those values with wrapped cell indices so that patterns tile,
 * fractal sums stack octaves of it, and cellular noise finds jittered points in the surrounding
 * cells. Random draws from the same hash, using a counter.
 */
#include "tools/bake/Noise.h"

#include <cmath>

namespace Quarn {
namespace Bake {

namespace {

// Xor-shift and multiply rounds spread every input bit over the whole word.
std::uint32_t mixBits(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// A modulo that stays in [0, n) for negative i: -1 with n = 8 gives 7.
int wrapIndex(int i, int n) {
    return ((i % n) + n) % n;
}

float lattice(int x, int y, int periodX, int periodY, std::uint32_t seed) {
    return hashUnit(static_cast<std::uint32_t>(wrapIndex(x, periodX)),
                    static_cast<std::uint32_t>(wrapIndex(y, periodY)), seed);
}

// The quintic 6t^5 - 15t^4 + 10t^3 has zero first and second derivatives at 0 and 1, so
// neighbouring cells join without creases.
float fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

} // namespace

// Folds the arguments in one at a time, each offset by its own constant and mixed before the next
// is added.
std::uint32_t hash32(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    std::uint32_t h = mixBits(a + 0x9e3779b9u);
    h = mixBits(h ^ (b + 0x85ebca6bu));
    h = mixBits(h ^ (c + 0xc2b2ae35u));
    return mixBits(h ^ (d + 0x27d4eb2fu));
}

float hashUnit(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // The top 24 bits fit a float exactly, so the largest result is 1 - 2^-24 and never rounds up
    // to 1.
    return (hash32(a, b, c, d) >> 8) * (1.0f / 16777216.0f);
}

float Random::unit() {
    // Each call hashes the seed with a fresh counter value, so the sequence depends only on the
    // seed and the number of earlier calls.
    return hashUnit(m_State, m_Counter++);
}

float tiledNoise(float x, float y, int period, std::uint32_t seed) {
    return tiledNoise2(x, y, period, period, seed);
}

float tiledNoise2(float x, float y, int periodX, int periodY, std::uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = fade(x - fx), ty = fade(y - fy);
    // Corners are wrapped by their periods, so lattice columns x and x + periodX read the same
    // value.
    float a = lattice(ix, iy, periodX, periodY, seed), b = lattice(ix + 1, iy, periodX, periodY, seed);
    float c = lattice(ix, iy + 1, periodX, periodY, seed),
          d = lattice(ix + 1, iy + 1, periodX, periodY, seed);
    float top = a + (b - a) * tx;
    float bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float tiledFbm(float x, float y, int basePeriod, int octaves, std::uint32_t seed) {
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    int period = basePeriod;
    for (int o = 0; o < octaves; ++o) {
        // Octave o samples at basePeriod * 2^o with its own seed; dividing by the total weight
        // (0.875 for three octaves) brings the result back to the range of one octave.
        sum += weight * tiledNoise(x * period, y * period, period, seed + 1013u * o);
        total += weight;
        weight *= 0.5f;
        period *= 2;
    }
    return sum / total;
}

CellDistance tiledCells(float x, float y, int cells, std::uint32_t seed) {
    float px = x * cells, py = y * cells;
    // Only the 3 x 3 cells around the point are searched, because each feature point stays inside
    // its own cell.
    int cx = static_cast<int>(std::floor(px)), cy = static_cast<int>(std::floor(py));
    CellDistance result{1e9f, 1e9f, 0};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int gx = cx + dx, gy = cy + dy;
            std::uint32_t wx = static_cast<std::uint32_t>(wrapIndex(gx, cells));
            std::uint32_t wy = static_cast<std::uint32_t>(wrapIndex(gy, cells));
            // The jitter is hashed from the wrapped cell but added to the unwrapped cell, so
            // distances stay continuous across the tile edge.
            float fx = gx + hashUnit(wx, wy, seed, 1), fy = gy + hashUnit(wx, wy, seed, 2);
            float d = std::sqrt((fx - px) * (fx - px) + (fy - py) * (fy - py));
            if (d < result.nearest) {
                result.second = result.nearest;
                result.nearest = d;
                // id also comes from the wrapped cell, so a point and its copy across the tile
                // edge share an id.
                result.id = hash32(wx, wy, seed);
            } else if (d < result.second) {
                result.second = d;
            }
        }
    }
    return result;
}

float saturate(float x) {
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

float smoothstep(float e0, float e1, float x) {
    float t = saturate((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

} // namespace Bake
} // namespace Quarn
