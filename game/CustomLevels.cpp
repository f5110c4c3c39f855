/*
 * Keeps the player's levels and their scores in globals. takeCustomLevels fills customLevels from
 * the level folder or from one named file, readCustomScores then sets each level's best by content
 * hash, and keepCustomScores writes the scores back. Loading replaces the list and resets the
 * choice, so scores must be read after the levels are taken. customLevel indexes customLevels, and
 * playingCustomLevel() is its bounds check.
 */
#include "game/CustomLevels.h"

#include "System/Assert.h"
#include "System/Fatal.h"
#include "game/BestScores.h"
#include "game/CustomScores.h"
#include "game/FileLocations.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

std::vector<CustomLevel> customLevels;
int customLevel = s_NoCustomLevel;
bool customLevelsOnly = false;

namespace {

/// The scores read at start-up, with those of levels not loaded in this run, and their file.
CustomScores s_Scores;
std::string s_ScoresFile;

/// Most files taken from the folder: far more than a title's choice is for.
constexpr std::size_t s_MaxFolderLevels = 1000;

std::string folderFile(const std::string& scoresFile) {
    const std::size_t slash = scoresFile.rfind('/');
    // The trailing slash is kept: "data/.scores" gives "data/". A path without a slash gives "",
    // which puts the custom scores file in the working folder.
    return slash == std::string::npos ? std::string() : scoresFile.substr(0, slash + 1);
}

/// The folder's level files, by name.
std::vector<std::string> levelFilesOf(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    // The error_code overloads let a missing or unreadable folder end the loop without an
    // exception. The first error ends the listing with the files found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The length test leaves out a file named just ".txt", and names starting with a dot are
        // skipped.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0 && name[0] != '.' &&
            it->is_regular_file(error))
            files.push_back(it->path().string());
    }
    // All paths share one folder, so sorting full paths orders them by file name.
    std::sort(files.begin(), files.end());
    return files;
}

/// No custom level, the built-in cycle playing; the scores stay.
void forgetLevels() {
    customLevels.clear();
    customLevel = s_NoCustomLevel;
    customLevelsOnly = false;
}

CustomLevel customLevelOf(LevelFile file) {
    CustomLevel level;
    level.file = std::move(file);
    level.best = s_NoBestScore;
    return level;
}

} // namespace

std::string customLevelFolder(const char* xdgDataHome, const char* home) {
    return gameFolderIn(xdgDataHome, home, ".local/share", "levels");
}

std::string customScoresFileBeside(const std::string& scoresFile) {
    return folderFile(scoresFile) + ".level-scores";
}

void loadCustomLevels(const std::string& folder, std::FILE* log) {
    forgetLevels();
    for (const std::string& path : levelFilesOf(folder)) {
        LevelFile file = LevelFile::read(path);
        if (!file.good()) {
            for (const std::string& fault : file.faults())
                std::fprintf(log, "%s\n", fault.c_str());
            std::fprintf(log, "%s is left out of the levels\n", path.c_str());
            continue;
        }
        // Only good files count toward the limit, and it is tested when one more good file turns
        // up, so a folder of exactly the limit logs nothing.
        if (customLevels.size() == s_MaxFolderLevels) {
            std::fprintf(log, "%s holds more than %zu levels: the rest are left out\n", folder.c_str(),
                         s_MaxFolderLevels);
            break;
        }
        customLevels.push_back(customLevelOf(std::move(file)));
    }
    std::fflush(log);
}

std::string levelFileFromHere(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // An empty path comes back empty, so takeCustomLevels still refuses it. A path that cannot be
    // made absolute is kept as given.
    return error || path.empty() ? path : absolute.string();
}

void takeCustomLevels(bool onlyOne, const std::string& file, std::FILE* log) {
    if (onlyOne) {
        if (file.empty())
            throw Quarn::Errors::Fatal("-level needs the level file to play: tumblewreck -level FILE");
        playOnlyLevel(file);
        return;
    }
    const std::string folder = customLevelFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (folder.empty())
        return;
    loadCustomLevels(folder, log);
    if (!customLevels.empty()) {
        std::fprintf(log, "Levels of your own: %zu in %s\n", customLevels.size(), folder.c_str());
        std::fflush(log);
    }
}

void playOnlyLevel(const std::string& path) {
    playOnlyLevel(LevelFile::read(path));
}

void playOnlyLevel(LevelFile file) {
    // The list is cleared before the file is judged, so a throw leaves no custom levels.
    forgetLevels();
    if (!file.good()) {
        std::string text = "The level cannot be played:";
        for (const std::string& fault : file.faults())
            text += "\n" + fault;
        // The faults pass through "%s", so a percent sign in them is not read as a format.
        throw Quarn::Errors::Fatal("%s", text.c_str());
    }
    customLevels.push_back(customLevelOf(std::move(file)));
    customLevelsOnly = true;
    customLevel = 0;
}

void readCustomScores(const std::string& path, std::FILE* log) {
    s_ScoresFile = path;
    s_Scores = CustomScores::load(path, log);
    for (CustomLevel& level : customLevels)
        level.best = s_Scores.best(level.file.contentHash());
}

void keepCustomScores(std::FILE* log) {
    bool improved = false;
    for (const CustomLevel& level : customLevels)
        improved = s_Scores.record(level.file.contentHash(), level.best) || improved;
    if (improved && !s_ScoresFile.empty())
        s_Scores.save(s_ScoresFile, log);
}

bool playingCustomLevel() {
    return customLevel >= 0 && customLevel < static_cast<int>(customLevels.size());
}

CustomLevel& currentCustomLevel() {
    QUARN_ASSERT(playingCustomLevel());
    return customLevels[static_cast<std::size_t>(customLevel)];
}

void advanceCustomLevel() {
    if (playingCustomLevel())
        customLevel = (customLevel + 1) % static_cast<int>(customLevels.size());
}

void clearCustomLevels() {
    forgetLevels();
    s_Scores = CustomScores();
    // With no scores file named, keepCustomScores writes nothing until readCustomScores runs
    // again.
    s_ScoresFile.clear();
}
