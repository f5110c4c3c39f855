// Feeds arbitrary bytes to the reader of the custom levels' best scores. Whatever it keeps must
// save and load back the same.
#include "game/CustomScores.h"
#include "FuzzTempFile.h"
#include "game/BestScores.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::FILE* s_Quiet = std::fopen("/dev/null", "w");
    const std::string path = FuzzTempFile::write(data, size);
    const CustomScores scores = CustomScores::load(path, s_Quiet);
    if (!scores.save(path, s_Quiet))
        std::abort();
    const CustomScores again = CustomScores::load(path, s_Quiet);
    if (again.size() != scores.size())
        std::abort();
    // Every hash the first read kept must come back with its score.
    for (std::size_t i = 0; i + 16 <= size; ++i) {
        const std::string word(reinterpret_cast<const char*>(data) + i, 16);
        if (word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            continue;
        const std::uint64_t hash = std::stoull(word, nullptr, 16);
        if (again.best(hash) != scores.best(hash))
            std::abort();
    }
    return 0;
}
