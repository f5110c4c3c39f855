#pragma once

#include "render/OverlayText.h"
#include "render/RendererResources.h"

// The two-dimensional layer drawn over the world at the end of every frame: the title logo
// and prompt, the level-complete report and, while playing, the frame and physics rates.

/// Makes the overlay's fonts from data/font/basefont.png and data/font/gamefont.png (the shared
/// unit square is taken by the fonts, and made if absent). After setupRenderer.
void setupOverlay(RendererResources& resources);

/// Draws the overlay for `state` with `resources`, the last step of the frame.
void drawOverlay(RendererResources& resources, const OverlayState& state);
