/*
 * Checks level files for the command line. Each path is read with LevelFile::read; its faults go
 * to one stream and a one-line summary of a good file goes to the other, and the results become
 * the exit code.
 */
#include "game/LevelCheck.h"

#include "game/LevelFile.h"

int checkLevelFiles(const std::vector<std::string>& files, std::FILE* out, std::FILE* faults) {
    if (files.empty()) {
        std::fprintf(faults, "-check needs the level files to check: tumblewreck -check FILE...\n");
        std::fflush(faults);
        return 2;
    }
    int code = 0;
    for (const std::string& path : files) {
        const LevelFile file = LevelFile::read(path);
        for (const std::string& fault : file.faults())
            std::fprintf(faults, "%s\n", fault.c_str());
        // A bad file only raises the code to 1. The loop goes on, so every named file is still
        // reported.
        if (!file.good()) {
            code = 1;
            continue;
        }
        std::fprintf(out, "%s: a good level, \"%s\": %d boxes", path.c_str(), file.title().c_str(),
                     file.boxCount());
        if (file.solution() != nullptr)
            std::fprintf(out, ", par %d", file.solution()->par);
        std::fprintf(out, "\n");
    }
    std::fflush(out);
    std::fflush(faults);
    return code;
}
