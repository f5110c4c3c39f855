/*
 * Reads, keeps and writes a map from each level's content hash to its fewest figures. load parses
 * the file line by line through readHash and readScore and passes each good line to record, so a
 * hash listed twice keeps its lower score. save writes one lineOf line per entry to a temporary
 * file through writeComplete, then renames it over the target.
 */
#include "game/CustomScores.h"

#include "game/BestScores.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

constexpr std::size_t s_HashDigits = 16;

/// A hash of exactly 16 hexadecimal digits, or false.
bool readHash(const std::string& text, std::uint64_t& hash) {
    // Sixteen hex digits never exceed 64 bits, so stoull cannot throw here.
    if (text.size() != s_HashDigits || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    hash = std::stoull(text, nullptr, 16);
    return true;
}

/// A score from 0 to s_NoBestScore - 1, or false.
bool readScore(const std::string& text, std::int32_t& score) {
    // Five digits at most keep stol well inside long. The value is stored even when it is too
    // large, but false makes the caller skip the line.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long value = std::stol(text);
    score = static_cast<std::int32_t>(value);
    return value < s_NoBestScore;
}

std::string lineOf(std::uint64_t hash, std::int32_t figures) {
    char text[64];
    // Zero-padding keeps every hash at 16 digits for readHash: hash 0xff with 3 figures writes
    // "00000000000000ff 3".
    std::snprintf(text, sizeof text, "%016llx %d\n", static_cast<unsigned long long>(hash), figures);
    return text;
}

bool writeComplete(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Each step runs even after an earlier one fails, so fclose is always reached. fsync puts the
    // text on disk before the rename replaces the old file.
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace

CustomScores CustomScores::load(const std::string& path, std::FILE* log) {
    CustomScores scores;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string hashText, scoreText, rest;
        // A blank line yields no word and is skipped, as is any line whose first word starts with
        // '#'. number still counts them, so reports give the file's own line numbers.
        if (!(words >> hashText) || hashText[0] == '#')
            continue;
        std::uint64_t hash = 0;
        std::int32_t score = 0;
        // A line needs exactly two words; a third, as in "<hash> 3 x", marks it damaged.
        if (!(words >> scoreText) || (words >> rest) || !readHash(hashText, hash) ||
            !readScore(scoreText, score)) {
            std::fprintf(log, "%s:%d: a score line is \"<hash: 16 hexadecimal digits> <figures: 0 to %d>\"\n",
                         path.c_str(), number, s_NoBestScore - 1);
            continue;
        }
        scores.record(hash, score);
    }
    std::fflush(log);
    return scores;
}

std::int32_t CustomScores::best(std::uint64_t hash) const {
    const auto found = m_Best.find(hash);
    return found == m_Best.end() ? s_NoBestScore : found->second;
}

bool CustomScores::record(std::uint64_t hash, std::int32_t figures) {
    // Compared unsigned, as the built-in levels' scores are: a negative count never wins.
    if (static_cast<std::uint32_t>(figures) >= static_cast<std::uint32_t>(best(hash)))
        return false;
    m_Best[hash] = figures;
    return true;
}

bool CustomScores::save(const std::string& path, std::FILE* log) const {
    std::string text =
        "# Tumblewreck: the best scores of the player's own levels, each under the hash of the\n"
        "# level's builder lines: <hash> <fewest figures>\n";
    for (const auto& entry : m_Best)
        text += lineOf(entry.first, entry.second);
    const std::string temporary = path + ".tmp";
    const char* failed = nullptr;
    if (!writeComplete(temporary, text))
        failed = "cannot write";
    else if (std::rename(temporary.c_str(), path.c_str()) != 0)
        failed = "cannot replace";
    if (failed == nullptr)
        return true;
    // errno is read before unlink, which may change it.
    const int error = errno;
    ::unlink(temporary.c_str());
    std::fprintf(log, "The best scores of your own levels are not saved: %s %s (%s)\n", failed,
                 (std::strcmp(failed, "cannot write") == 0 ? temporary : path).c_str(), std::strerror(error));
    std::fflush(log);
    return false;
}
