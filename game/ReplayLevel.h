#pragma once

#include "game/OverlayState.h"

#include <cstdint>

/// Which level a replay is of: a built-in level by the number the player sees (1 to 10, then
/// 0), or a level file by its content hash (LevelFile::contentHash, the key its best score is
/// kept under), so that a level file keeps its replays wherever it lies and whatever it is
/// called, and a changed level starts afresh.
struct ReplayLevel {
    bool custom = false;     ///< a level file's, not a built-in level's
    int level = 0;           ///< the built-in level's number (when !custom)
    std::uint64_t hash = 0;  ///< the level file's content hash (when custom)

    /// The built-in level shown as `level`.
    static ReplayLevel builtIn(int level) { return ReplayLevel{false, level, 0}; }
    /// The level file whose content hash is `contentHash`.
    static ReplayLevel customLevel(std::uint64_t contentHash) { return ReplayLevel{true, 0, contentHash}; }
    /// The level a frame shows being played or just completed, from its overlay's inputs.
    static ReplayLevel of(const OverlayState& shown) {
        return shown.customLevelHash != 0 ? customLevel(shown.customLevelHash) : builtIn(shown.levelCounter);
    }
};
