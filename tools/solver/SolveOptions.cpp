/*
 * Turns the command line of tumblewreck-solve into a SolveOptions by walking the arguments once,
 * starting after the program name. Options that take a value read the next argument through
 * valueOf and check it through number. Every problem is reported by throwing std::invalid_argument
 * with a message that names the option or the offending argument.
 */
#include "tools/solver/SolveOptions.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace Solver {

namespace {

/// Longest time limit: a day, far beyond what a level needs.
constexpr long s_MaxSeconds = 86400;
constexpr long s_MaxSeed = 2147483647;
constexpr long s_MaxJobs = 64;

// Accepts only a base-10 whole number from low to high inclusive. Empty text, trailing characters
// (as in "12x") and values strtol cannot hold (it sets errno) are refused. errno is cleared first
// because strtol sets it only on failure.
long number(const std::string& option, const char* text, long low, long high) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || errno != 0 || value < low || value > high)
        throw std::invalid_argument(option + " takes a whole number from " + std::to_string(low) + " to " +
                                    std::to_string(high) + ", not \"" + text + "\"");
    return value;
}

/// The value after the option at i, which i then names.
const char* valueOf(int argc, const char* const* argv, int& i) {
    if (i + 1 >= argc)
        throw std::invalid_argument(std::string(argv[i]) + " needs a value");
    return argv[++i];
}

} // namespace

const char* SolveOptions::usage() {
    return "usage: tumblewreck-solve [--seconds N] [--seed S] [--jobs J] [--write [--force]] FILE\n";
}

SolveOptions SolveOptions::parse(int argc, const char* const* argv, int jobs) {
    SolveOptions o;
    // The caller's default is clamped to the same 1 to 64 as --jobs, so 0 becomes 1 and 100
    // becomes 64.
    o.jobs = jobs < 1 ? 1 : jobs > s_MaxJobs ? static_cast<int>(s_MaxJobs) : jobs;
    bool onlyFiles = false;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // After "--", and for any argument not starting with '-' (an empty one included), the
        // argument is the file. A later file replaces the earlier one, but the count still rises,
        // so two files are refused below.
        if (onlyFiles || arg.empty() || arg[0] != '-') {
            o.file = arg;
            ++files;
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "--seconds") {
            o.seconds = static_cast<int>(number(arg, valueOf(argc, argv, i), 1, s_MaxSeconds));
        } else if (arg == "--seed") {
            o.seed = static_cast<std::uint32_t>(number(arg, valueOf(argc, argv, i), 0, s_MaxSeed));
        } else if (arg == "--jobs") {
            o.jobs = static_cast<int>(number(arg, valueOf(argc, argv, i), 1, s_MaxJobs));
        } else if (arg == "--write") {
            o.write = true;
        } else if (arg == "--force") {
            o.force = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else {
            throw std::invalid_argument("unknown option \"" + arg + "\"");
        }
    }
    // Help skips the file checks, so "--help" alone succeeds.
    if (o.help)
        return o;
    if (files != 1)
        throw std::invalid_argument(files == 0 ? "no level file named" : "one level file at a time");
    if (o.force && !o.write)
        throw std::invalid_argument("--force goes with --write");
    return o;
}

} // namespace Solver
