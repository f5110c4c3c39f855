#pragma once

#include "game/CommandLine.h"
#include "game/FrameSnapshot.h"
#include "game/OverlayState.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class ReplayWatch;

// The recording on screen in place of the game: a replay or a level's par run, watched from the
// title or the level-complete screen (or alone, from the command line). The game goes on behind
// it, unseen and unheard, and is where going back returns to. Guarded by worldMutex like the
// rest of the game state.

/// Whether a recording is being watched.
bool watching();

/// Reads the replay file at path to watch it as `kind`. Throws Quarn::Errors::Fatal "FILE: what
/// is wrong" when it does not read.
std::unique_ptr<ReplayWatch> openWatch(const std::string& path, WatchKind kind);

/// The recording the command line asks to watch in the window ("-replay FILE", "-par LEVEL"
/// without "-export"), read; null when it asks for none. Throws Quarn::Errors::Fatal saying how
/// to use the options when they cannot be done, or naming the file and what is wrong with it.
std::unique_ptr<ReplayWatch> openCommandLineWatch(const WatchOptions& watch, const LevelOptions& levels);

/// Puts `watch` on screen in place of the game, whose own sounds are held meanwhile.
/// `endsProgram`: going back ends the program (nothing was on screen before it).
void startWatching(std::unique_ptr<ReplayWatch> watch, bool endsProgram);

/// Watches the file at path as `kind`, or, when there is none or it does not read, shows
/// `missing` or the unreadable notice (the file's fault said on log). True when watching.
bool watchFile(const std::string& path, WatchKind kind, OverlayNotice missing, std::FILE* log);

/// Shows a notice for a moment, as a changed setting does.
void showNotice(OverlayNotice shown);

/// Takes off screen a notice that answered a key to watch: the level about to start must not
/// carry it.
void dropWatchNotice();

/// Goes back to where the watching began (the game's own sounds are heard again), or ends the
/// program when nothing was on screen before it.
void stopWatching();

/// The watch keys: space pauses or resumes, the right arrow (raw) toggles twice the pace, q goes
/// back; other keys do nothing while watching.
void watchKey(unsigned char key);
void watchRawKey(unsigned char code);

/// Moves the recording on by a frame's elapsed ms and plays the recorded sounds due.
void advanceWatching(double elapsedMs);

/// While watching, puts the recorded frame to show now into `shown`, marked as watched, and
/// answers true; false otherwise.
bool showWatched(FrameSnapshot& shown);

/// The number in its recording, counted from 0, of the frame showWatched puts on screen; -1
/// when not watching.
std::int64_t watchedFrameNumber();
