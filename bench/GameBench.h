#pragma once

#include <string>
#include <vector>

/// Figures of the real game on the display this process is given (a virtual one under
/// xvfb-run): start-up and a session of play.
struct GameFigures {
    std::string skipped;              ///< why the game was not measured; empty when it was
    std::vector<double> firstFrameMs; ///< process start to first frame, one per start
    double peakMb = 0;                ///< peak resident memory of the session
    int throws = 0;
    int levelsWon = 0;
    int exitCode = 0;         ///< the session's; -1 when it had to be killed
    double load = 0;          ///< one-minute load average after the session
    std::string sessionError; ///< why the session was not measured; empty when it was
};

/// Starts `program` `starts` times, each ending after its first frame, then plays a session
/// of `sessionSeconds`: the first level is started and each runner thrown as it reaches the
/// middle, a won level followed by the next. The game runs in a fresh folder that sees the
/// baked `data` folder. Needs a display and xdotool; without them the figures are skipped.
GameFigures measureGame(const std::string& program, const std::string& data, int starts, int sessionSeconds);
