#pragma once

#include "game/BestScores.h"
#include "game/LevelFile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The player's own levels: the level files in their level folder, which the title offers after
// the eleven built-in levels, or the one file "-level FILE" plays. Their best scores are kept
// apart from the built-in levels' (see CustomScores), under each level's content hash. Guarded
// by worldMutex once the physics thread runs, like the rest of the game state.

/// A level of the player's own: its file and the fewest figures it has taken.
struct CustomLevel {
    LevelFile file;
    std::int32_t best = s_NoBestScore; ///< until won
};

/// The player's levels in the order the title offers them.
extern std::vector<CustomLevel> customLevels;
/// The one chosen on the title or being played; s_NoCustomLevel while the built-in cycle plays.
extern int customLevel;
constexpr int s_NoCustomLevel = -1;
/// Whether the game plays nothing but its custom levels (-level FILE): no choice on the title.
extern bool customLevelsOnly;

/// The player's level folder: $XDG_DATA_HOME/tumblewreck/levels when that is an absolute path,
/// else $HOME/.local/share/tumblewreck/levels; "" when neither can be named.
std::string customLevelFolder(const char* xdgDataHome, const char* home);

/// The file that keeps the custom levels' best scores: ".level-scores" beside the built-in
/// levels' best-score file.
std::string customScoresFileBeside(const std::string& scoresFile);

/// Takes the level files of `folder` (the files whose names end in ".txt", by name) as the
/// custom levels, in place of any taken before, the built-in cycle playing; a file with faults
/// is left out, each fault reported on log as "FILE:LINE: what is wrong". A missing folder
/// holds no levels.
void loadCustomLevels(const std::string& folder, std::FILE* log);

/// The path of a level file named on the command line, made absolute from the working folder,
/// so that it names the same file once the game runs in the folder of its data.
std::string levelFileFromHere(const std::string& path);

/// Takes the custom levels start-up plays: the one file of "-level FILE" (an absolute path; the
/// run ends with Fatal when none is named or it is not a good level), else those of the
/// player's level folder ($XDG_DATA_HOME, $HOME), saying on log how many were found there.
void takeCustomLevels(bool onlyOne, const std::string& file, std::FILE* log);

/// Plays only the level file at path, chosen from the start, in place of any custom levels. Throws Fatal with
/// every fault of the file (FILE:LINE: what is wrong) when it is not a good level.
void playOnlyLevel(const std::string& path);

/// Plays only `level`, read already, as playOnlyLevel(path) does.
void playOnlyLevel(LevelFile level);

/// Reads the custom levels' best scores from the file at path (see CustomScores).
void readCustomScores(const std::string& path, std::FILE* log);

/// Writes the custom levels' best scores back to the file readCustomScores read, keeping the
/// scores of levels not loaded in this run; only when a score improved.
void keepCustomScores(std::FILE* log);

/// Whether a custom level is the one chosen or played.
bool playingCustomLevel();

/// The custom level chosen or played (only while playingCustomLevel()).
CustomLevel& currentCustomLevel();

/// Moves on to the next custom level, the first after the last; nothing while the built-in
/// cycle plays.
void advanceCustomLevel();

/// Forgets every custom level and score, and plays the built-in cycle.
void clearCustomLevels();
