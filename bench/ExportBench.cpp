/*
 * Measures how long the game takes to export a level's par run as a clip, for each clip type. The
 * clip's length comes from the par replay's header. Each export runs the game as a separate
 * program and times the whole run. If the replay cannot be read, every clip gets the read error
 * and zero times, and the game is not run. The load average is taken afterwards, and the scratch
 * folder is removed.
 */
#include "ExportBench.h"

#include "MachineLoad.h"
#include "System/Fatal.h"
#include "game/ParReplays.h"
#include "game/ReplayFile.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

/// Runs program with its arguments, output discarded; returns its exit status (-1 when it
/// could not be run or did not exit by itself).
int run(const std::vector<std::string>& argv) {
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // The child discards the game's output. Exit status 126 means the redirection failed, and
        // 127 means execv returned. Either status reaches exportOne as a nonzero status.
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
            _exit(126);
        // execv does no PATH search, so argv[0] must be a path; measureExport makes it absolute.
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

ExportFigures::Clip exportOne(const std::string& game, int level, const std::string& type, double clipSeconds,
                              const std::filesystem::path& folder) {
    ExportFigures::Clip clip;
    clip.type = type;
    clip.clipSeconds = clipSeconds;
    // For example, folder/par.webm: each type writes its own file in the shared folder.
    const std::string file = (folder / ("par." + type)).string();
    const auto start = std::chrono::steady_clock::now();
    const int status = run({game, "-par", std::to_string(level), "-export", file});
    // Wall time from fork to reap, so the game's own start-up is counted.
    clip.exportSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0)
        clip.failure = "the export ended with status " + std::to_string(status);
    else if (!std::filesystem::exists(file))
        clip.failure = "the export wrote no clip";
    return clip;
}

} // namespace

ExportFigures measureExport(const std::string& game, int level) {
    ExportFigures figures;
    figures.level = level;
    double clipSeconds = 0;
    std::string unreadable;
    try {
        // For example, a durationMs of 12500 gives a clipSeconds of 12.5.
        clipSeconds = ReplayFile::read(parReplayPath(level)).header().durationMs / 1000.0;
    } catch (const Quarn::Errors::Fatal& e) {
        unreadable = e.message();
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tumblewreck-export-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string program = std::filesystem::absolute(game).string();
    for (const char* type : {"webm", "mp4"}) {
        ExportFigures::Clip clip;
        if (unreadable.empty())
            clip = exportOne(program, level, type, clipSeconds, folder);
        else
            clip = {type, 0, 0, unreadable};
        figures.clips.push_back(clip);
    }
    figures.load = loadAverage();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing.
    std::filesystem::remove_all(folder, ignored);
    return figures;
}
