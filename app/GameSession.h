#pragma once

// One run of the game, from the command line to the return code: start-up in its fixed order,
// the shell's message loop, shutdown. Errors that end the run are reported here.

/// Runs the game; returns 0 after a normal shutdown, -1 after an error (whose text has gone
/// to standard error; the best scores are then not saved).
int runGame(int argc, const char* const* argv);
