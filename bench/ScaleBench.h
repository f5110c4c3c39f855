#pragma once

#include <string>
#include <vector>

/// The median cost of the scaling step of presenting: the 1024 x 768 back buffer scaled into
/// a drawable area of another size with its aspect kept and black bars, on the software
/// rasteriser.
struct ScaleTime {
    int width = 0, height = 0; ///< the drawable area
    double ms = 0;
    double load = 0; ///< one-minute load average after measuring
};

/// Measures and prints the scaling step into areas of 1024 x 768 (1:1) and 1920 x 1080
/// (enlarged, with bars). Draws headless.
std::vector<ScaleTime> measureScaling();
