#include "game/CommandLine.h"

#include "System/Fatal.h"

#include <cstdlib>
#include <cstring>

RequestedSize parseCommandLine(int argc, const char* const* argv, std::FILE* log) {
    RequestedSize size;
    int i = 1;
    while (i < argc) {
        if (std::strcmp(argv[i], "-size") == 0 && i + 2 < argc) {
            size.width = static_cast<std::uint32_t>(std::atoi(argv[i + 1]));
            size.height = static_cast<std::uint32_t>(std::atoi(argv[i + 2]));
            size.sizeGiven = true;
            std::fprintf(log, "- Requested resolution: %ux%u\n", size.width, size.height);
            i += 3;
        } else if (std::strcmp(argv[i], "-fullscreen") == 0) {
            size.fullscreen = true;
            ++i;
        } else {
            ++i;
        }
    }
    return size;
}

void checkRequestedSize(const RequestedSize& size) {
    auto bad = [](std::uint32_t edge) { return edge == 0 || edge > s_MaxWindowEdge; };
    if (bad(size.width) || bad(size.height))
        throw Quarn::Errors::Fatal("-size %d %d - a window needs a width and a height from 1 to %u",
                                   static_cast<std::int32_t>(size.width),
                                   static_cast<std::int32_t>(size.height), s_MaxWindowEdge);
}

LevelOptions parseLevelOptions(int argc, const char* const* argv) {
    LevelOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-check") == 0) {
            options.check = true;
            options.checks.assign(argv + i + 1, argv + argc);
            break;
        }
        if (std::strcmp(argv[i], "-level") == 0) {
            options.level = true;
            options.levelFile = i + 1 < argc ? argv[++i] : "";
        } else if (std::strcmp(argv[i], "-edit") == 0) {
            options.edit = true;
            options.editFile = i + 1 < argc ? argv[++i] : "";
        }
    }
    return options;
}
