#pragma once

#include <cstdint>

/// Box kinds of crateKinds.
enum CrateKind : std::int32_t { CrateSupport = 0, CrateCrate = 1, CratePillar = 2, CrateBeam = 3 };
