#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

/// The best scores of the player's own levels, apart from the built-in levels' .scores (which
/// has room for those alone): one line per level, the hash of its builder lines (see
/// LevelFile::contentHash) and the fewest figures it took, so that a level keeps its score
/// wherever its file lies and whatever it is called, and a changed level starts afresh.
///
///   # comment lines and blank lines are skipped
///   <hash: 16 hexadecimal digits> <fewest figures: 0 to 65534>
class CustomScores {
public:
    /// Reads the file at path. A missing file holds no scores, silently; a damaged line is
    /// reported on log as "FILE:LINE: what is wrong" and skipped.
    static CustomScores load(const std::string& path, std::FILE* log);

    /// The best score kept for a level's hash; s_NoBestScore when none.
    std::int32_t best(std::uint64_t hash) const;
    /// Keeps `figures` for the level when it is fewer than what is kept; true when it was.
    bool record(std::uint64_t hash, std::int32_t figures);
    /// Levels with a score.
    std::size_t size() const { return m_Best.size(); }

    /// Writes every score to path, through path + ".tmp" renamed over it once complete, so that
    /// a failed save leaves the old file as it was. Logs the reason when it fails.
    bool save(const std::string& path, std::FILE* log) const;

private:
    std::map<std::uint64_t, std::int32_t> m_Best;
};
