// tumblewreck-solve: the level solver for players. It searches throws that win one level file
// on the game's own physics (the headless game at its fixed pace), says whether it won the
// level and with how many figures, and with --write keeps that par and its throws in the file,
// where the game shows the par. See tools/solver/README.md.

#include "tools/solver/GameConsole.h"
#include "tools/solver/SolveCommand.h"
#include "tools/solver/SolveOptions.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace {

const char* const s_Help =
    "Searches throws that win the level file FILE on the game's own physics and says whether\n"
    "it won the level and with how many figures (its par). The progress goes to standard error.\n"
    "\n"
    "  --seconds N  stop after N seconds with the best found so far (default 600)\n"
    "  --seed S     another seed tries other throws (default 1)\n"
    "  --jobs J     throws tried at the same time (default: the processors)\n"
    "  --write      write the par and its throws into FILE, keeping its other lines\n"
    "  --force      with --write, even over a lower par that still wins\n"
    "\n"
    "Exit status: 0 won, 1 not won, 2 a bad file or option, or FILE not written as asked.\n";

int processors() {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1 : static_cast<int>(count);
}

} // namespace

int main(int argc, char** argv) {
    std::FILE* console = Solver::silenceGameConsole();
    Solver::SolveOptions options;
    try {
        options = Solver::SolveOptions::parse(argc, argv, processors());
    } catch (const std::invalid_argument& e) {
        std::fprintf(console, "tumblewreck-solve: %s\n%s", e.what(), Solver::SolveOptions::usage());
        return Solver::SolveCommand::s_Refused;
    }
    if (options.help) {
        std::printf("%s\n%s", Solver::SolveOptions::usage(), s_Help);
        return Solver::SolveCommand::s_Won;
    }
    Solver::SolveCommand command(options, stdout, console, isatty(fileno(console)) != 0,
                                 TUMBLEWRECK_DATA_FROM_PROGRAM);
    return command.run();
}
