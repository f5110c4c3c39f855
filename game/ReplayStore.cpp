/*
 * Names and writes the two replay files kept for each level in one folder. pathOf builds a file
 * name from the level, a two-digit number for a built-in level or 16 hex digits of the hash for a
 * custom one, and gives "" when there is no folder. keep makes the folder tree, saves the last
 * run, and then saves the best only for a finished run that beatsBest lets through. Read and write
 * errors arrive as Quarn::Errors::Fatal and are turned into log lines and false results.
 */
#include "game/ReplayStore.h"

#include "System/Fatal.h"
#include "game/FileLocations.h"
#include "game/ReplayFile.h"
#include "game/ReplayWriter.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

const char* const s_Extension = ".twreplay";

/// Makes folder and every folder above it that is missing (mode 0700: the player's own).
bool makeFolders(const std::string& folder) {
    // Each prefix that ends before a '/', and then the whole path, is made in turn; starting at 1
    // keeps a leading '/' from asking for an empty path. E.g. "/a/b" makes "/a", then "/a/b". A
    // folder that is already there (EEXIST) is not a failure.
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        if (::mkdir(folder.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

std::string ReplayStore::folderFor(const char* xdgDataHome, const char* home) {
    return gameFolderIn(xdgDataHome, home, ".local/share", "replays");
}

ReplayStore ReplayStore::fromEnvironment() {
    return ReplayStore(folderFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
}

ReplayStore::ReplayStore(std::string folder) : m_Folder(std::move(folder)) {}

std::string ReplayStore::lastReplayPath(const ReplayLevel& level) const {
    return pathOf(level, "last");
}

std::string ReplayStore::bestReplayPath(const ReplayLevel& level) const {
    return pathOf(level, "best");
}

std::string ReplayStore::pathOf(const ReplayLevel& level, const char* which) const {
    if (m_Folder.empty())
        return "";
    // The longest name, "custom-" plus 16 hex digits plus "-best", is 28 characters; snprintf
    // truncates rather than overflowing.
    char name[64];
    if (level.custom)
        std::snprintf(name, sizeof name, "custom-%016llx-%s", static_cast<unsigned long long>(level.hash), which);
    else
        std::snprintf(name, sizeof name, "level-%02d-%s", level.level, which);
    return m_Folder + "/" + name + s_Extension;
}

ReplayStore::Kept ReplayStore::keep(const ReplayLevel& level, const ReplayHeader& run,
                                    const std::vector<std::uint8_t>& bytes, std::FILE* log) const {
    Kept kept;
    if (m_Folder.empty()) {
        std::fprintf(log, "The run is not kept as a replay: neither XDG_DATA_HOME nor HOME names an absolute folder\n");
        return kept;
    }
    if (!makeFolders(m_Folder)) {
        std::fprintf(log, "%s: cannot make the replay folder (%s); the run is not kept\n", m_Folder.c_str(),
                     std::strerror(errno));
        return kept;
    }
    // The last run is saved before the best is weighed, so a best that fails to save does not stop
    // the last from being kept.
    kept.last = save(lastReplayPath(level), bytes, log);
    if (run.finished && beatsBest(bestReplayPath(level), run, log))
        kept.best = save(bestReplayPath(level), bytes, log);
    return kept;
}

bool ReplayStore::beatsBest(const std::string& bestPath, const ReplayHeader& run, std::FILE* log) const {
    // With no best file yet, any finished run becomes the best.
    if (!exists(bestPath))
        return true;
    try {
        // Fewer figures wins; an equal score keeps the best already there. A best that cannot be
        // read throws Fatal and is handled below.
        const ReplayHeader best = ReplayFile::read(bestPath).header();
        // Scores of runs on different boxes cannot be compared, so the new run takes the place of
        // the old best.
        if (best.boxesHash != run.boxesHash) {
            std::fprintf(log, "%s: the best run kept is of other boxes; this run replaces it\n", bestPath.c_str());
            return true;
        }
        // A best kept by an older game could be unfinished: any finished run is better.
        return !best.finished || run.score < best.score;
    } catch (const Quarn::Errors::Fatal& e) {
        // A best that cannot be read cannot be compared, so the new run replaces it.
        std::fprintf(log, "%s; this run replaces it as the best\n", e.message());
        return true;
    }
}

bool ReplayStore::save(const std::string& path, const std::vector<std::uint8_t>& bytes, std::FILE* log) const {
    try {
        // Any Fatal from writing becomes false plus a log line, and the game goes on.
        ReplayWriter::save(path, bytes);
        return true;
    } catch (const Quarn::Errors::Fatal& e) {
        std::fprintf(log, "%s; the replay is not kept\n", e.message());
        return false;
    }
}
