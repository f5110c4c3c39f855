#pragma once

#include "game/ReplayHeader.h"
#include "game/ReplayLevel.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

/// The player's replay folder, $XDG_DATA_HOME/tumblewreck/replays/ (by default
/// ~/.local/share/tumblewreck/replays/), which keeps two runs of every level: the last one
/// played, finished or not, and the best one, the finished run that took the fewest figures.
///
/// To find the files of a level on screen, name it and ask for its paths:
///
///   const ReplayStore store = ReplayStore::fromEnvironment();
///   store.lastReplayPath(ReplayLevel::builtIn(levelCounter));      // a built-in level
///   store.bestReplayPath(ReplayLevel::customLevel(file.contentHash())); // a level file
///   store.bestReplayPath(ReplayLevel::of(frame.overlay()));         // whatever a frame shows
///
/// A path names where the file is kept; whether it exists yet is for the caller to see
/// (ReplayFile::read says what is wrong with one that is there).
class ReplayStore {
public:
    /// The replay folder for these environment values: $XDG_DATA_HOME/tumblewreck/replays when
    /// that is an absolute path, else $HOME/.local/share/tumblewreck/replays; "" when neither
    /// can be named (then nothing is kept).
    static std::string folderFor(const char* xdgDataHome, const char* home);
    /// The store of this process's environment.
    static ReplayStore fromEnvironment();

    /// A store keeping its files in `folder` ("" keeps none).
    explicit ReplayStore(std::string folder);

    /// The folder ("" when none could be named).
    const std::string& folder() const { return m_Folder; }
    /// Where the last run of `level` is kept, e.g. "<folder>/level-03-last.twreplay" or
    /// "<folder>/custom-<16 hex digits>-last.twreplay"; "" when there is no folder.
    std::string lastReplayPath(const ReplayLevel& level) const;
    /// Where the best run of `level` is kept ("...-best.twreplay"); "" when there is no folder.
    std::string bestReplayPath(const ReplayLevel& level) const;

    /// What keep() wrote.
    struct Kept {
        bool last = false; ///< the run is now the level's last
        bool best = false; ///< and its best
    };

    /// Keeps a run of `level` whose file is `bytes` and whose header is `run`: always as the
    /// last run; a finished run also as the best when the level has no best yet, took fewer
    /// figures than the best kept, or the best kept cannot be read or is of other boxes (the
    /// reason is said on log). An unfinished run is never the best. Files are replaced
    /// atomically; the folder is made when missing; a failure is said on log naming the file
    /// and the game goes on.
    Kept keep(const ReplayLevel& level, const ReplayHeader& run, const std::vector<std::uint8_t>& bytes,
              std::FILE* log) const;

private:
    std::string pathOf(const ReplayLevel& level, const char* which) const;
    bool beatsBest(const std::string& bestPath, const ReplayHeader& run, std::FILE* log) const;
    bool save(const std::string& path, const std::vector<std::uint8_t>& bytes, std::FILE* log) const;

    std::string m_Folder;
};
