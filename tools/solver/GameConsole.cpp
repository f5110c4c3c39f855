/*
 * Duplicates the real standard error, then sends stderr to /dev/null; on failure stderr itself is
 * returned.
 */
#include "tools/solver/GameConsole.h"

#include <unistd.h>

namespace Solver {

std::FILE* silenceGameConsole() {
    std::FILE* errors = fdopen(dup(fileno(stderr)), "w");
    if (errors == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
        return stderr;
    setvbuf(errors, nullptr, _IONBF, 0);
    return errors;
}

} // namespace Solver
