/*
 * Loads and saves the best-score table: loading reads as many entries as the file holds, and
 * saving builds the whole 68-byte image first, writes it to a temporary file and renames that over
 * the old one.
 */
#include "game/BestScores.h"

#include "CppHelpers/BinaryStream.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

void loadBestScores(const char* path, std::int32_t* scores, std::FILE* log) {
    Quarn::CppHelpers::ibinstream in(path);
    if (!in.isOpen()) {
        std::fprintf(log, "[none]\n");
        return;
    }
    std::fprintf(log, "Reading best scores ... ");
    std::int32_t version = 0;
    in >> version;
    // Integer division accepts any version in the same tens: 105 / 10 is 10 like 100 / 10, while
    // 110 gives 11 and is refused.
    if (version / 10 != s_BestScoresVersion / 10) {
        std::fprintf(log, "[version mismatch]\n");
        return;
    }
    for (int i = 0; i < s_BestScoreCount; ++i)
        in >> scores[i];
    std::fprintf(log, "[OK]\n");
}

namespace {

void putInt32(unsigned char* out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(u >> (8 * i));
}

/// Writes the whole file image to path and makes sure it reached the disk.
bool writeComplete(const std::string& path, const unsigned char* bytes, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(bytes, 1, size, f) == size;
    // Each call comes before && ok so that every step, fclose included, still runs after an
    // earlier one failed; fflush hands the buffer to the system and fsync makes it reach the disk.
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace

bool saveBestScores(const char* path, const std::int32_t* scores, std::FILE* log) {
    unsigned char image[s_BestScoresFileSize];
    putInt32(image, s_BestScoresVersion);
    for (int i = 0; i < s_BestScoreCount; ++i)
        putInt32(image + 4 + 4 * i, scores[i]);

    std::fprintf(log, "Saving best scores  ... ");
    const std::string temporary = std::string(path) + ".tmp";
    if (!writeComplete(temporary, image, sizeof image)) {
        // errno is saved before unlink, which may change it.
        const int error = errno;
        ::unlink(temporary.c_str());
        std::fprintf(log, "[FAILED] cannot write %s: %s\n", temporary.c_str(), std::strerror(error));
        std::fflush(log);
        return false;
    }
    if (std::rename(temporary.c_str(), path) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        std::fprintf(log, "[FAILED] cannot replace %s: %s\n", path, std::strerror(error));
        std::fflush(log);
        return false;
    }
    std::fprintf(log, "[OK]\n");
    std::fflush(log);
    return true;
}
