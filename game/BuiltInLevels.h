#pragma once

#include "game/LevelFile.h"

#include <string>

/// The eleven layouts of the game's cycle, read from the level files the build puts in
/// data/levels/: level-NN.txt holds the level shown as NN, which layout (NN + 10) mod 11 builds
/// (level-01.txt the first layout, level-00.txt the last). Read once, at start-up or at the
/// first build, and kept for the run.
class BuiltInLevels {
public:
    /// The folder start-up reads them from, below the game's working folder.
    static const char* const s_Folder;
    /// Layouts in the cycle.
    static constexpr int s_Count = 11;

    /// The file of a layout in folder.
    static std::string fileOf(const std::string& folder, int layout);
    /// Reads all eleven from folder, in place of any read before. Throws Fatal naming the
    /// file when one is missing, and with each of its faults (FILE:LINE: what is wrong) when
    /// one is damaged; what was read before is then forgotten.
    static void load(const std::string& folder);
    /// A layout's level (any number outside 1 to 10 is the first layout, as the cycle has it),
    /// read from s_Folder first when nothing has been read yet.
    static const LevelFile& layout(int layout);
    /// Forgets what was read, so that the next layout() reads the files again.
    static void forget();
};
