#pragma once

#include "game/BestScores.h"
#include "game/CrateKind.h"
#include "game/OverlayNotice.h"

#include <cstdint>
#include <cstdio>

// The game's flow: title (-1), playing (0) and level complete (1), the test that ends a
// level with its scoring, and the frame rate shown while playing. The counters here are
// guarded by worldMutex like those of the game state.

/// Fewest figures ever needed per level number; s_NoBestScore where none yet.
extern std::int32_t bestScores[s_BestScoreCount];
/// Set when the level just completed improved its best score.
extern bool newBestScore;
/// Whether the renderer draws the physics boxes of the figures (key b).
extern bool showRagdollBoxes;
/// The walk mode the next press of e gives the camera.
extern bool cameraModeToggle;
/// Frames per second, measured over windows of about one second.
extern float framesPerSecond;
/// When the title screen began (ms); its texts wait 3 s after it.
extern std::int64_t startTime;
/// Whether the player has ever thrown a figure (kept in the settings): until then the playing
/// screen says how to throw.
extern bool firstThrowMade;
/// Whether the key help is shown over the game (F1 or h).
extern bool helpShown;
/// The notice shown until noticeUntil (ms).
extern OverlayNotice notice;
extern std::int64_t noticeUntil;

/// Sets every best score to s_NoBestScore.
void clearBestScores();

/// Whether a scene box of the given kind with its centre at height z keeps the level going:
/// supports never do, other boxes until they lie low.
bool boxStillStanding(std::int32_t kind, float z);

/// Whether every target box of the scene lies low (reads the scene-box tables).
bool levelIsDown();

/// The level-complete test, every frame after the boxes are drawn: when the level is down
/// while playing, the level is complete: plays win, records a better score (fewer figures,
/// compared unsigned so a stored value never wins by being negative; a custom level's in its
/// own entry, never in bestScores) and writes the result lines on log, then the level's par
/// when one is known.
void levelCompleteTest(bool down, std::FILE* log);

/// Frame-rate bookkeeping at the start of every frame: framesPerSecond is the frames of the
/// last window of more than a second.
void countFrame(std::int64_t now);
/// Forgets the frames counted so far: the next countFrame starts a new window.
void resetFrameCount();
