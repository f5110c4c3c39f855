#pragma once

#include <map>
#include <string>
#include <vector>

/// Per stage of the game's start-up (main, window, renderer, title), the milliseconds from
/// process start to its end, one per start.
using StartStages = std::map<std::string, std::vector<double>>;

/// Figures of the real game on the display this process is given (a virtual one under
/// xvfb-run): start-up and a session of play.
struct GameFigures {
    std::string skipped;                  ///< why the game was not measured; empty when it was
    std::vector<double> firstFrameMs;     ///< process start to first frame, one per start
    std::vector<double> coldFirstFrameMs; ///< the same with an empty shader cache
    StartStages warmStages, coldStages;   ///< where those starts were when each stage ended
    double peakMb = 0;     ///< peak resident memory of the session (its shader cache filled by the starts)
    double coldPeakMb = 0; ///< the same for a session whose shader cache starts empty; 0: not measured
    // Resident memory at the end of the session by owner (from the game's smaps), MB:
    double driverMb = 0; ///< the GL driver: its libraries (LLVM, llvmpipe, GL) and its JIT code
    double ownMb = 0;    ///< the rest: the game's program, its other libraries, heap and anonymous
    int throws = 0;
    int levelsWon = 0;
    int exitCode = 0;         ///< the session's; -1 when it had to be killed
    double load = 0;          ///< one-minute load average after the session
    std::string sessionError; ///< why the session was not measured; empty when it was
    // What the game reported of the session (TUMBLEWRECK_PLAY_REPORT):
    double iterationsPerSecond = 0; ///< physics iterations over the session
    double lowestIterationRate = 0; ///< the game's slowest one-second window
    long subSteps[5] = {};          ///< sub-steps of up to 1, 2, 3, 4 and 5 ms
    double framesPerSecond = 0;
    double holdMedianMs = 0, holdP90Ms = 0, holdMaxMs = 0; ///< the world lock held per frame
    double animateMs = 0, worldMs = 0, overlayMs = 0;      ///< what the frame held it for (means)
    double workingMs = 0;        ///< of that, processor time of the render thread (the rest it waited)
    double drawnMs = -1;         ///< drawing the frame after the release (mean); -1: not reported
    double physicsWaitP99Ms = 0; ///< the physics thread's wait for the lock
    std::string reportError;     ///< why the game's report could not be read
};

/// Starts `program` `starts` times, each ending after its first frame, then plays a session
/// of `sessionSeconds`: the first level is started and each runner thrown as it reaches the
/// middle, a won level followed by the next. The game runs in a fresh folder that sees the
/// baked `data` folder. Needs a display and xdotool; without them the figures are skipped.
GameFigures measureGame(const std::string& program, const std::string& data, int starts, int sessionSeconds);

/// Only the starts of measureGame, with any build of the game.
GameFigures measureStarts(const std::string& program, const std::string& data, int starts);

/// Only the memory of measureGame, with any build of the game: one start fills the shader
/// cache, then a session is played with it and another with an empty cache.
GameFigures measureMemory(const std::string& program, const std::string& data, int sessionSeconds);

/// Only the session of play (no starts): for comparing the game's iteration rate and lock
/// figures between builds, `program` being any build of the game.
GameFigures measureSession(const std::string& program, const std::string& data, int sessionSeconds);
