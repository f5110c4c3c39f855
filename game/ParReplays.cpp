#include "game/ParReplays.h"

#include <cstdio>

std::string parReplayPath(int level) {
    char path[64];
    std::snprintf(path, sizeof path, "data/replays/par-level-%02d.twreplay", level);
    return path;
}
