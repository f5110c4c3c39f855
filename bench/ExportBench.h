#pragma once

#include <string>
#include <vector>

/// How fast a par run exports to a clip, against the time the clip lasts: the game itself is
/// run as a player would run it (`tumblewreck -par LEVEL -export CLIP`), once per clip type.
struct ExportFigures {
    struct Clip {
        std::string type;          ///< the clip's extension: "webm" or "mp4"
        double clipSeconds = 0;    ///< how long the exported recording lasts
        double exportSeconds = 0;  ///< wall time of the whole export, the game's start included
        std::string failure;       ///< why it was not measured; empty when it was
    };
    int level = 0;           ///< the built-in level whose par run is exported
    std::vector<Clip> clips; ///< one per clip type
    double load = 0;         ///< one-minute load average while measuring
};

/// Exports the baked par run of `level` with `game` (a path from the build folder, which holds
/// the baked data/) to a clip of every type in a scratch folder, timing each.
ExportFigures measureExport(const std::string& game, int level);
