#pragma once

#include "render/OverlayText.h"

// The two-dimensional layer drawn over the world at the end of every frame: the title logo
// and prompt, the level-complete report and, while playing, the frame and physics rates.

/// Makes the overlay's fonts from data/font/basefont.png and data/font/gamefont.png (the shared
/// unit square is taken by the fonts, and made if absent). After setupRenderer.
void setupOverlay();

/// The overlay's inputs, read from the game's counters (call with worldMutex held).
OverlayState currentOverlayState();

/// Draws the overlay for `state`, the last step of the frame; it reads only the copy, so it
/// runs after worldMutex is released.
void drawOverlay(const OverlayState& state);
