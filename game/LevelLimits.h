#pragma once

/// The limits a level file is held to: where the camera shows a box and the runner, who
/// crosses at y = 0, never reaches it (x within the picture even at the front row, no top far
/// above its upper edge); a title the game's font can draw on one line.
struct LevelLimits {
    static constexpr float s_MinX = -5.0f;
    static constexpr float s_MaxX = 5.0f;
    static constexpr float s_MinY = 2.0f;
    static constexpr float s_MaxY = 7.0f;
    static constexpr int s_MaxCrates = 12;         ///< crates of one tower
    static constexpr float s_MinHeight = 0.5f;     ///< of a post, a gate's legs, a pillar
    static constexpr float s_MaxPost = 6.0f;       ///< a tower's post
    static constexpr float s_MaxLegs = 6.0f;       ///< a gate's legs
    static constexpr float s_MaxPillar = 8.0f;     ///< a pillar
    static constexpr float s_MinWidth = 0.5f;      ///< a gate's width: its legs stay apart
    static constexpr float s_MaxWidth = 10.0f;     ///< a gate's width
    static constexpr float s_MaxTop = 8.0f;        ///< a tower's top: h + 0.35 + n / 2
    static constexpr int s_MaxTitle = 32;          ///< characters of a title
    static constexpr long s_MaxFileBytes = 262144; ///< of a file: far more than 1024 boxes need
};
