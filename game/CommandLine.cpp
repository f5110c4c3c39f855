/*
 * Turns the argument list into size, level and watch options and checks that they can be acted on.
 * Each parser scans argv from index 1 on its own and ignores what it does not know, so the same
 * argv goes through all three. The check functions run afterwards and throw Fatal with a usage
 * message.
 */
#include "game/CommandLine.h"

#include "System/Fatal.h"

#include <cstdlib>
#include <cstring>

RequestedSize parseCommandLine(int argc, const char* const* argv, std::FILE* log) {
    RequestedSize size;
    int i = 1;
    while (i < argc) {
        // Two arguments must follow "-size". With {prog, "-size", "800"}, argc is 3, so 3 < 3
        // fails and "-size" and "800" are each skipped as unknown.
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
    // A negative edge such as -5 is stored as 4294967291 and fails the upper bound. The message
    // casts back to signed, so it shows -5.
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
            // Every argument after "-check" is a file to check, even one spelled like an option,
            // and the scan ends there.
            options.checks.assign(argv + i + 1, argv + argc);
            break;
        }
        if (std::strcmp(argv[i], "-level") == 0) {
            options.level = true;
            // The next argument is taken whatever it is, so "-level -edit" makes "-edit" the level
            // file. At the end of the list the file is "", which takeCustomLevels refuses.
            options.levelFile = i + 1 < argc ? argv[++i] : "";
        } else if (std::strcmp(argv[i], "-edit") == 0) {
            options.edit = true;
            options.editFile = i + 1 < argc ? argv[++i] : "";
        }
    }
    return options;
}

namespace {

/// The built-in level of a "-par" argument: a whole number from 0 to 10 and nothing else.
int parLevelOf(const std::string& text) {
    // Two digits at most keep atoi in range. "07" gives 7 and "11" gives -1 below, while "100",
    // "-1" and "" give -1 here.
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const int level = std::atoi(text.c_str());
    return level <= 10 ? level : -1;
}

} // namespace

WatchOptions parseWatchOptions(int argc, const char* const* argv) {
    WatchOptions options;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (std::strcmp(argv[i], "-replay") == 0) {
            options.replay = true;
            // "-replay" and "-par" clear each other, so only the later of the two stays.
            options.par = false;
            options.parLevel = -1;
            options.replayFile = more ? argv[++i] : "";
        } else if (std::strcmp(argv[i], "-par") == 0) {
            options.par = true;
            options.replay = false;
            options.replayFile.clear();
            options.parText = more ? argv[++i] : "";
            options.parLevel = parLevelOf(options.parText);
        } else if (std::strcmp(argv[i], "-export") == 0) {
            options.exportClip = true;
            options.clipFile = more ? argv[++i] : "";
        }
    }
    return options;
}

void checkWatchOptions(const WatchOptions& watch, const LevelOptions& levels) {
    if (!watch.any())
        return;
    // Mixing is checked first, so it is reported even when a watch option also lacks its argument.
    if (levels.level || levels.edit)
        throw Quarn::Errors::Fatal("-replay, -par and -export go without -level and -edit");
    if (watch.replay && watch.replayFile.empty())
        throw Quarn::Errors::Fatal("-replay needs the replay file to watch: tumblewreck -replay FILE");
    if (watch.par && watch.parLevel < 0)
        throw Quarn::Errors::Fatal("-par needs a level from 0 to 10: tumblewreck -par LEVEL (not \"%s\")",
                                   watch.parText.c_str());
    if (watch.exportClip && watch.clipFile.empty())
        throw Quarn::Errors::Fatal("-export needs the video file to write: tumblewreck -replay FILE -export CLIP");
    if (watch.exportClip && !watch.replay && !watch.par)
        throw Quarn::Errors::Fatal(
            "-export needs a replay or a par run: tumblewreck -replay FILE -export CLIP or -par LEVEL -export CLIP");
}
