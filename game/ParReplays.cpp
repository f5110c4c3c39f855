/*
 * Names each built-in level's par recording and checks at start-up that every one can be opened.
 */
#include "game/ParReplays.h"

#include "System/Fatal.h"
#include "game/LevelChoice.h"
#include "game/ReplayFile.h"

#include <cstdio>

std::string parReplayPath(int level) {
    char path[64];
    // For example, level 3 gives "data/replays/par-level-03.twreplay".
    std::snprintf(path, sizeof path, "data/replays/par-level-%02d.twreplay", level);
    return path;
}

void reportUnusableParReplays(std::FILE* log) {
    for (int level = 0; level < s_LevelCount; ++level) {
        try {
            // The header is read only to see whether it throws; the result is discarded.
            ReplayFile::readHeader(parReplayPath(level));
        } catch (const Quarn::Errors::Fatal& e) {
            std::fprintf(log, "%s; p cannot show level %d won at its par\n", e.message(), level);
        }
    }
}
