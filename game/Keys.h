#pragma once

// The game's keys: space starts the next level (title and level complete only; after a custom
// level, the next custom level), b shows the ragdoll boxes, c drops or replaces the runner, e switches the
// camera's walk mode, q quits; r restarts the level being played, m mutes, h (or F1) shows the keys, and on
// the title the left and right arrows choose the level space starts. On the title and the level
// complete screen, v watches a replay of the level (its best on the title, the run just played
// after it) and p the level won at its par; while watching, space pauses, the right arrow plays
// twice as fast, q and Esc go back, and the other keys do nothing.

/// Raw key codes the shell delivers for keys without a character (USB keyboard usage codes).
enum RawKey : unsigned char { RawKeyF1 = 58, RawKeyRight = 79, RawKeyLeft = 80 };

/// Acts on one key, with worldMutex held. Other keys do nothing.
void handleKey(unsigned char key);

/// Acts on one raw key (RawKey), with worldMutex held. Other codes do nothing.
void handleRawKey(unsigned char code);

/// Esc, with worldMutex held: while watching it goes back and is taken (true); otherwise false,
/// and the framework quits as it always has.
bool handleEscape();

/// The shell's Esc callback: handleEscape under worldMutex.
bool onEscapePressed();

/// The shell's key callback: handleKey under worldMutex.
void onKeyPressed(unsigned char key);

/// The shell's raw key callback: handleRawKey under worldMutex.
void onRawKeyPressed(unsigned char code);
