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

/// The busiest frame (largest layout, six figures, shadow map) split into its parts, each
/// waited for on the device: wall and processor time (all the rasteriser's threads) of each.
struct FramePart {
    std::string part;
    double wallMs = 0;   ///< median
    double cpuMs = 0;    ///< median, summed over the process's threads
    double callerMs = 0; ///< median, the drawing thread alone (the rest: the rasteriser's threads)
};

/// Measures and prints the parts of the busiest frame at 1024 x 768; saves its last frame as
/// the PNG picture `picture` unless that is null.
std::vector<FramePart> measureFrameParts(const char* picture = nullptr);
