#pragma once

#include "game/LevelFile.h"

#include <string>
#include <utility>
#include <vector>

/// A fault of a layout: the line it is reported on and what is wrong.
using LayoutFault = std::pair<int, std::string>;

/// Boxes one builder call puts up: a tower n + 1, a gate 3, a pillar 1.
int boxesOf(const BuilderCall& call);

/// The checks that look at a layout as a whole, once each call's values are known good: boxes
/// that would start inside each other (a box turned at random counts with every turn it can
/// take), more boxes than the scene's table holds, and a layout with nothing to knock down (no
/// crate, pillar or beam whose resting centre stands above the height that counts as down).
class LevelLayoutCheck {
public:
    /// The faults of `calls`, in the order of their lines; `lastLine` is the line that faults
    /// of the whole file are reported on. Whether there is anything to knock down is judged
    /// only when `complete`: no builder line of the file was left out for a fault of its own.
    static std::vector<LayoutFault> faults(const std::vector<BuilderCall>& calls, int lastLine,
                                           bool complete);
};
