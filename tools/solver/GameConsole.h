#pragma once

#include <cstdio>

namespace Solver {

/// Sends the game's own console lines (standard error: the bone breakers of every trial) to
/// /dev/null, and returns a stream on the real standard error, unbuffered, for the solver's
/// own messages; standard error itself when it cannot be set apart.
std::FILE* silenceGameConsole();

} // namespace Solver
