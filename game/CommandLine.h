#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

/// The window size the player asks for; 1024 x 768 unless the command line says otherwise.
struct RequestedSize {
    std::uint32_t width = 1024;
    std::uint32_t height = 768;
    bool fullscreen = false; ///< start in desktop fullscreen ("-fullscreen")
    bool sizeGiven = false;  ///< a "-size" set width and height (they win over a remembered window)
};

/// Scans the arguments after the program name for "-size W H" and "-fullscreen" (which
/// logs nothing). Each "-size" followed by at least two more arguments sets the size (atoi
/// conversion, so a non-number gives 0), logs "- Requested resolution: WxH" on log and the
/// scan resumes after the two numbers; a later option overrides an earlier one. Every other
/// argument, and a "-size" too close to the end to carry two values, is skipped.
RequestedSize parseCommandLine(int argc, const char* const* argv, std::FILE* log);

/// Largest window edge the game will ask the shell for.
constexpr std::uint32_t s_MaxWindowEdge = 16384;

/// Throws Fatal naming the option when the size cannot make a window (an edge of 0, which
/// is also what a non-number gives, or one above s_MaxWindowEdge, which is where a negative
/// number lands once stored unsigned).
void checkRequestedSize(const RequestedSize& size);

/// The level options of the command line.
struct LevelOptions {
    bool check = false;              ///< "-check": check level files and end, with no window
    std::vector<std::string> checks; ///< the files after "-check" (every argument after it)
    bool level = false;              ///< "-level": play one level file
    std::string levelFile;           ///< the file after "-level" ("" when none follows)
    bool edit = false;               ///< "-edit": edit one level file in the window
    std::string editFile;            ///< the file after "-edit" ("" when none follows)
};

/// Scans the arguments after the program name for "-check FILE...", "-level FILE" and "-edit
/// FILE"; a later "-level" or "-edit" wins over an earlier one of its kind. Logs nothing.
LevelOptions parseLevelOptions(int argc, const char* const* argv);

/// The options that watch a recording instead of playing: "-replay FILE" plays a replay file,
/// "-par LEVEL" a built-in level won at its par, "-export CLIP" (after one of them) writes it
/// to a video file without a window. A later "-replay" or "-par" wins over an earlier one.
struct WatchOptions {
    bool replay = false;     ///< "-replay"
    std::string replayFile;  ///< the file after it ("" when none follows)
    bool par = false;        ///< "-par"
    int parLevel = -1;       ///< the level after it, 0 to 10; -1 when none or not a level
    std::string parText;     ///< the argument after "-par" as given, for messages
    bool exportClip = false; ///< "-export"
    std::string clipFile;    ///< the file after it ("" when none follows)

    /// Whether anything is to be watched or exported.
    bool any() const { return replay || par || exportClip; }
};

/// Scans the arguments after the program name for the watch options. Logs nothing.
WatchOptions parseWatchOptions(int argc, const char* const* argv);

/// Throws Fatal saying how to use the options when they cannot be done: "-replay" or
/// "-export" without a file, "-par" without a level from 0 to 10, "-export" without something to export, or any of them with "-level" or "-edit".
void checkWatchOptions(const WatchOptions& watch, const LevelOptions& levels);
