// Feeds arbitrary bytes to the best-score reader. Nothing may be written outside the table;
// a file the reader accepts whole must save and load back to the same table.
#include "game/BestScores.h"
#include "FuzzTempFile.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::FILE* s_Quiet = std::fopen("/dev/null", "w");
    const char* path = FuzzTempFile::write(data, size);
    std::int32_t scores[s_BestScoreCount];
    std::fill(std::begin(scores), std::end(scores), s_NoBestScore);
    loadBestScores(path, scores, s_Quiet);
    if (size < static_cast<std::size_t>(s_BestScoresFileSize))
        return 0;
    std::int32_t again[s_BestScoreCount];
    std::fill(std::begin(again), std::end(again), -1);
    if (!saveBestScores(path, scores, s_Quiet))
        std::abort();
    loadBestScores(path, again, s_Quiet);
    if (!std::equal(std::begin(scores), std::end(scores), std::begin(again)))
        std::abort();
    return 0;
}
