#pragma once

#include <cstdint>
#include <string>

namespace Solver {

/// What "tumblewreck-solve" is asked to do:
///
///   tumblewreck-solve [--seconds N] [--seed S] [--jobs J] [--write [--force]] FILE
struct SolveOptions {
    std::string file;       ///< the level file, as named
    int seconds = 600;      ///< time limit of the search (wall time)
    std::uint32_t seed = 1; ///< seeds the game's random numbers and the choice of throws
    int jobs = 2;           ///< throws tried at the same time, each in its own process
    bool write = false;     ///< write the par and its throws into the file
    bool force = false;     ///< write them even over a lower par the file holds
    bool help = false;      ///< only the usage was asked for

    /// The usage lines.
    static const char* usage();

    /// Reads the arguments after the program name; `jobs` is the default number of processes.
    /// Throws std::invalid_argument saying what is wrong: an unknown option, a value that is
    /// missing or out of range, no file or more than one, --force without --write.
    static SolveOptions parse(int argc, const char* const* argv, int jobs);
};

} // namespace Solver
