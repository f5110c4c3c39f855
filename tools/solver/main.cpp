// The level solver: plays the layouts on the headless game, searching for throws that win
// each one with as few figures as it can find, and writes what it found as the solutions file
// the game reads its pars from.
//
// Usage: solver [--seed S] [--candidates N] [--widened N] [--jobs J] [--out FILE [--keep-better]]
//               [LEVEL...]
// LEVEL is a level number as the game shows it (0 to 10); without any, all eleven. With --out,
// levels already in FILE that this run does not search are kept; with --keep-better, so is a
// searched level whose stored par is at most the one found now (so runs with other seeds can
// only lower the pars). Run it from the build folder
// (it reads the baked data/). Progress and the table go to standard output, errors to standard
// error; the game's own console lines (the bone breakers of every trial) are silenced.
// Exits 1 when a level was not won.

#include "game/LevelSolutions.h"
#include "tools/solver/GameConsole.h"
#include "tools/solver/LevelSearch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Options {
    Solver::SearchSettings settings;
    std::string out;
    bool keepBetter = false;
    std::vector<int> levels;
    std::string explicitLevels; ///< the level arguments as given, each after a space
};

int number(const char* text, const char* what, long low, long high) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < low || value > high)
        throw std::invalid_argument(std::string(what) + " must be a whole number from " +
                                    std::to_string(low) + " to " + std::to_string(high) + ", not \"" + text +
                                    "\"");
    return static_cast<int>(value);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seed" && hasValue)
            o.settings.seed = static_cast<std::uint32_t>(number(argv[++i], "--seed", 0, 2147483647));
        else if (arg == "--candidates" && hasValue)
            o.settings.candidates = number(argv[++i], "--candidates", 1, 10000);
        else if (arg == "--widened" && hasValue)
            o.settings.widened = number(argv[++i], "--widened", 0, 10000);
        else if (arg == "--jobs" && hasValue)
            o.settings.jobs = number(argv[++i], "--jobs", 1, 64);
        else if (arg == "--out" && hasValue)
            o.out = argv[++i];
        else if (arg == "--keep-better")
            o.keepBetter = true;
        else if (!arg.empty() && arg[0] != '-') {
            o.levels.push_back(number(argv[i], "a level", 0, s_SolutionLevels - 1));
            o.explicitLevels += " " + arg;
        } else
            throw std::invalid_argument("unknown option \"" + arg + "\"");
    }
    if (o.levels.empty())
        for (int level = 1; level <= s_SolutionLevels; ++level)
            o.levels.push_back(level % s_SolutionLevels);
    return o;
}

std::string header(const Options& o, double seconds) {
    std::ostringstream h;
    h << "Tumblewreck level solutions: for every level, its par (the fewest figures the level\n"
         "solver found to win it) and the throws that do it.\n\n"
         "Made by the level solver (tools/solver, see the README) on the headless game at the fixed\n"
         "pace (frames of 15 ms, physics in steps of 5 ms). For each figure it tries candidate throws\n"
         "(a wait of 1 to "
      << o.settings.maxWaitFrames
      << " frames while the runner crosses, then the cursor at an offset from the\n"
         "runner's grip), more where none of them gains anything, and keeps the one that leaves the\n"
         "fewest target boxes standing. The note above each level says with which seed and effort\n"
         "it was found. Last run, from the build folder ("
      << static_cast<int>(seconds + 0.5) << " s on " << o.settings.jobs << " processes):\n"
      << "  tools/solver/solver --seed " << o.settings.seed << " --candidates " << o.settings.candidates
      << " --widened " << o.settings.widened << " --jobs " << o.settings.jobs << " --out <this file>"
      << (o.keepBetter ? " --keep-better" : "");
    if (!o.explicitLevels.empty())
        h << o.explicitLevels;
    h << "\n\nlevel <shown number> layout <layout> seed <seed> par <figures>\n"
         "  throw <frames> <x> <y>: the cursor at window pixel (x, y) for that many frames, then a click";
    return h.str();
}

void printTable(const std::map<int, Solver::SearchResult>& results) {
    std::printf("\nlevel  layout  boxes  par  throws tried  widened  seconds\n");
    for (const auto& [level, r] : results) {
        if (r.won)
            std::printf("%5d  %6d  %5d  %3d  %12d  %7d  %7.0f\n", level, r.solution.layout, r.boxes,
                        r.solution.par, r.tried, r.widenings, r.seconds);
        else
            std::printf("%5d  %6d  %5d    -  %12d  %7d  %7.0f  not won: %s\n", level, r.solution.layout,
                        r.boxes, r.tried, r.widenings, r.seconds, r.lastState.c_str());
    }
}

/// The levels of the file at path this run leaves alone.
std::map<int, LevelSolution> keptLevels(const std::string& path, std::FILE* errors) {
    std::map<int, LevelSolution> kept;
    if (path.empty())
        return kept;
    const SolutionsRead old = readLevelSolutions(path);
    if (old.outcome == SolutionsRead::Damaged)
        std::fprintf(errors, "not keeping anything of %s\n", old.error.c_str());
    for (const LevelSolution& level : old.levels)
        kept[level.level] = level;
    return kept;
}

bool writeFile(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

/// Writes the solutions in shown order (level 1 first, as a player meets them, level 0 last).
bool writeSolutions(const Options& o, const std::map<int, LevelSolution>& solutions, double seconds) {
    std::vector<LevelSolution> ordered;
    for (int i = 1; i <= s_SolutionLevels; ++i) {
        const auto level = solutions.find(i % s_SolutionLevels);
        if (level != solutions.end())
            ordered.push_back(level->second);
    }
    return writeFile(o.out, formatLevelSolutions(header(o, seconds), ordered));
}

int solve(const Options& o, std::FILE* errors) {
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::map<int, LevelSolution> solutions = keptLevels(o.out, errors);
    std::map<int, Solver::SearchResult> results;
    bool allWon = true;
    for (int level : o.levels) {
        Solver::LevelSearch search(layoutOfLevel(level), o.settings, stdout);
        const Solver::SearchResult r = search.run();
        results[level] = r;
        const auto stored = solutions.find(level);
        const bool storedBetter =
            o.keepBetter && stored != solutions.end() && (!r.won || stored->second.par <= r.solution.par);
        if (storedBetter)
            std::printf("level %d: keeping the stored par %d (seed %u)\n", level, stored->second.par,
                        stored->second.seed);
        else if (r.won)
            solutions[level] = r.solution;
        else
            solutions.erase(level);
        allWon = allWon && (r.won || storedBetter);
        // After every level, so that an interrupted run keeps what it has found.
        if (!o.out.empty() && !writeSolutions(o, solutions, elapsed())) {
            std::fprintf(errors, "cannot write %s: %s\n", o.out.c_str(), std::strerror(errno));
            return 1;
        }
    }
    printTable(results);
    std::printf("search took %.0f s\n", elapsed());
    if (!o.out.empty())
        std::printf("wrote %s\n", o.out.c_str());
    return allWon ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::FILE* errors = Solver::silenceGameConsole();
    try {
        return solve(parse(argc, argv), errors);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr,
                     "solver: %s\nusage: solver [--seed S] [--candidates N] [--widened N] [--jobs J] "
                     "[--out FILE [--keep-better]] [LEVEL...]\n",
                     e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(errors, "solver: %s\n", e.what());
        return 1;
    }
}
