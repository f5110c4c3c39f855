#pragma once

#include "game/CommandLine.h"

/// "-replay FILE -export CLIP" and "-par LEVEL -export CLIP": draws the recording without a
/// window at its recorded size, on a fixed clock of ClipEncoder::s_FramesPerSecond whatever
/// the machine's speed (every tick is drawn and encoded; none is dropped), with the game's
/// sounds on one channel as it played them, and writes the clip through a file beside CLIP
/// renamed over it once whole. A progress bar runs on standard error, then one line says what
/// was written. Checks the options first (see checkWatchOptions). Returns 0 when the clip is
/// written; otherwise prints "FILE: what is wrong" on standard error, leaves nothing under
/// CLIP's name and returns 1.
int exportClip(const WatchOptions& watch, const LevelOptions& levels);
