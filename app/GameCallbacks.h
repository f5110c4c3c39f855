#pragma once

// The game's side of the application shell: the five callbacks it installs before the window
// opens. Every one but onMouseMotion runs its game work under worldMutex.

struct RendererResources;

/// Stores the callbacks in the shell's table.
void installGameCallbacks();

/// The renderer's resources every frame is drawn with from now on (null: frames are copied
/// but not drawn, as before the renderer exists or after it is gone).
void drawFramesWith(RendererResources* resources);

/// Once per frame: under the lock, the game's frame block (copyFrame); then, with the lock
/// released, draws the copy.
void onRender();

/// Once per frame before drawing: frame rate, then under the lock the runner check, the aim,
/// the figures' animation and the scream.
void onAnimate(double time, float elapsed);

/// A left press throws.
void onMouseButtonPressed(int x, int y, int button, int flags);

/// Remembers the cursor (no lock: only render-thread callbacks read it).
void onMouseMotion(int x, int y);
