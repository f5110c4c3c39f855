// Records every built-in level's par run (the level solver's stored throws, played through the
// game core at its fixed pace) as a replay file in data/replays/, for the game to show a level
// won at its par. The build runs it from its own folder, beside the baked data, the level files
// and the solutions file; `record_par LEVEL...` records only those levels.

#include "System/Fatal.h"
#include "game/LevelSolutions.h"
#include "game/ParReplays.h"
#include "game/ReplayWriter.h"
#include "tools/headless/ParRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

const char* const s_ParsFile = "data/pars.txt";

/// The levels named on the command line, or every level when none is.
std::vector<int> levelsAsked(int argc, char** argv) {
    std::vector<int> levels;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        const long level = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || level < 0 || level >= s_SolutionLevels)
            throw Quarn::Errors::Fatal("record_par: '%s' is not a level number (0 to %d)", argv[i],
                                       s_SolutionLevels - 1);
        levels.push_back(static_cast<int>(level));
    }
    if (levels.empty())
        for (int level = 0; level < s_SolutionLevels; ++level)
            levels.push_back(level);
    return levels;
}

/// Makes the folder that holds path.
void makeFolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw Quarn::Errors::Fatal("%s: cannot create the folder: %s", folder.c_str(),
                                   error.message().c_str());
}

void recordLevel(int level) {
    const auto start = std::chrono::steady_clock::now();
    const Headless::ParRun run(s_ParsFile, level);
    const std::string path = parReplayPath(level);
    makeFolderOf(path);
    ReplayWriter::save(path, run.bytes());
    std::printf(
        "%s: level %d won with its par %d in %u frames (%.2f s of play), %zu bytes, recorded in %lld ms\n",
        path.c_str(), level, run.header().score, run.header().frameCount, run.header().durationMs / 1000.0,
        run.bytes().size(),
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count()));
}

} // namespace

int main(int argc, char** argv) {
    try {
        for (int level : levelsAsked(argc, argv))
            recordLevel(level);
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "record_par: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
