#pragma once

// The game's side of the application shell: the five callbacks it installs before the window
// opens. Every one but onMouseMotion runs its game work under worldMutex.

/// Stores the callbacks in the shell's table.
void installGameCallbacks();

/// Once per frame: under the lock, copies the world the frame shows, runs the level-complete
/// test on it and copies the overlay's inputs; then, with the lock released, draws the copy.
void onRender();

/// Once per frame before drawing: frame rate, then under the lock the runner check, the aim,
/// the figures' animation and the scream.
void onAnimate(double time, float elapsed);

/// A left press throws.
void onMouseButtonPressed(int x, int y, int button, int flags);

/// Remembers the cursor (no lock: only render-thread callbacks read it).
void onMouseMotion(int x, int y);
