#pragma once

#include <cstdint>

/// Box kinds of crateKinds.
enum CrateKind : std::int32_t { CrateSupport = 0, CrateCrate = 1, CratePillar = 2, CrateBeam = 3 };

/// Centre height at or below which a crate, pillar or beam counts as knocked down.
constexpr float s_DownHeight = 1.25f;
