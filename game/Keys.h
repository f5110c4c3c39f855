#pragma once

// The game's keys: space starts the next level (title and level complete only), b shows the
// ragdoll boxes, c drops or replaces the runner, e switches the camera's walk mode, q quits.

/// Acts on one key, with worldMutex held. Other keys do nothing.
void handleKey(unsigned char key);

/// The shell's key callback: handleKey under worldMutex.
void onKeyPressed(unsigned char key);
