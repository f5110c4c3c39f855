#pragma once

#include <string>
#include <vector>

/// The median time of one frame at 1024 x 768 on the software rasteriser, read-back excluded.
struct FrameTime {
    std::string scene;
    bool shadows = true; ///< false: the compatibility mode without the shadow map
    double ms = 0;
    double load = 0; ///< one-minute load average after measuring
};

/// Measures and prints the frame times of the title scene and of the largest layout with six
/// figures, with and without shadows. Draws headless; reads the baked data/ folder.
std::vector<FrameTime> measureFrames();
