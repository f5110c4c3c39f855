#pragma once

#include <vector>

/// The median cost of the scaling step of presenting: the 1024 x 768 back buffer scaled into
/// a drawable area of another size with its aspect kept and black bars, on the software
/// rasteriser; beside it where that time goes, and what handing the frame to the display
/// costs after it (not part of the step).
struct ScaleTime {
    int width = 0, height = 0; ///< the drawable area
    double ms = 0;             ///< the scaling step, into an area off screen
    /// The same into a window's drawable (the game's path), and the frame then handed to
    /// the display; -1 without a display.
    double windowMs = -1, swapMs = -1;
    int windowWidth = 0, windowHeight = 0; ///< the drawable the window got
    /// The window's drawable had the back buffer's size: frames were drawn straight into the
    /// window, as the game does then, and the step had nothing to copy.
    bool direct = false;
    double load = 0; ///< one-minute load average after measuring
};

/// Measures and prints the scaling step into areas of 1024 x 768 (1:1) and 1920 x 1080
/// (enlarged, with bars): off screen (headless), then in a window of each size when a
/// display is there.
std::vector<ScaleTime> measureScaling();
