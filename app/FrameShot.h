#pragma once

#include <cstdint>

class ReplayWatch;

// A picture of one frame of a run, saved for the end-to-end tests, which compare a frame drawn
// live with the same frame watched in its replay. TUMBLEWRECK_SHOT_FRAME=K:FILE asks for it:
// frame K of a run (counted from 0, as the recorder numbers them) is saved to FILE as a PNG at
// the back buffer's size, the first time it is drawn, whether the game is played or a
// recording watched. Without the variable nothing here does anything. On the thread that draws.

/// Reads what the variable asks for; once, at start-up, before any frame. Throws
/// Quarn::Errors::Fatal naming the variable and what is wrong with its value.
void readFrameShotRequest();

/// Makes `watch` draw the frame asked for even when the window draws slower than the run was
/// recorded, which would otherwise skip it. Nothing when no frame is asked for.
void holdShotFrame(ReplayWatch& watch);

/// Frame `number` of a run has just been drawn into the back buffer, before presenting; a
/// negative number for a frame of no run. Saves its picture when it is the one asked for and
/// not saved yet. A picture that cannot be read back or saved is said on standard error; the
/// game goes on.
void frameDrawn(std::int64_t number);
