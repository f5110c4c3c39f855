#pragma once

// The game's keys: space starts the next level (title and level complete only; after a custom
// level, the next custom level), b shows the ragdoll boxes, c drops or replaces the runner, e switches the
// camera's walk mode, q quits; r restarts the level being played, m mutes, h (or F1) shows the keys, and on
// the title the left and right arrows choose the level space starts.

/// Raw key codes the shell delivers for keys without a character (USB keyboard usage codes).
enum RawKey : unsigned char { RawKeyF1 = 58, RawKeyRight = 79, RawKeyLeft = 80 };

/// Acts on one key, with worldMutex held. Other keys do nothing.
void handleKey(unsigned char key);

/// Acts on one raw key (RawKey), with worldMutex held. Other codes do nothing.
void handleRawKey(unsigned char code);

/// The shell's key callback: handleKey under worldMutex.
void onKeyPressed(unsigned char key);

/// The shell's raw key callback: handleRawKey under worldMutex.
void onRawKeyPressed(unsigned char code);
