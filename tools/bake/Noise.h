#pragma once

#include <cstdint>

namespace Quarn {
namespace Bake {

/// Deterministic integer hash (the same bytes on every run and machine).
std::uint32_t hash32(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0, std::uint32_t d = 0);
/// Hash mapped to [0, 1).
float hashUnit(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0, std::uint32_t d = 0);

/// Small deterministic random sequence for scattering details.
class Random {
public:
    explicit Random(std::uint32_t seed) : m_State(seed) {}
    /// Next value in [0, 1).
    float unit();
    /// Next value in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint32_t m_State;
    std::uint32_t m_Counter = 0;
};

/// Value noise on a lattice that repeats every `period` cells in x and y, so that a
/// picture sampling one period across its width tiles without seams. Result in [0, 1].
float tiledNoise(float x, float y, int period, std::uint32_t seed);
/// The same with separate periods along x and y (for stretched grain and streaks).
float tiledNoise2(float x, float y, int periodX, int periodY, std::uint32_t seed);

/// Sum of `octaves` layers of tiledNoise, each of twice the frequency and half the weight of
/// the one before; x, y in [0, 1) cover one tile. Result roughly in [0, 1].
float tiledFbm(float x, float y, int basePeriod, int octaves, std::uint32_t seed);

/// Cellular noise over a tile: distance to the nearest and second-nearest of `cells` x
/// `cells` jittered points (wrapping at the tile edges), in units of one cell.
struct CellDistance {
    float nearest;
    float second;
    std::uint32_t id; ///< hash of the nearest point's cell
};
CellDistance tiledCells(float x, float y, int cells, std::uint32_t seed);

/// Smooth step between e0 and e1.
float smoothstep(float e0, float e1, float x);
/// Clamps to [0, 1].
float saturate(float x);

} // namespace Bake
} // namespace Quarn
