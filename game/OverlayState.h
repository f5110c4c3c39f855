#pragma once

#include "game/EditorOverlay.h"
#include "game/GamePhase.h"
#include "game/LevelLimits.h"
#include "game/OverlayNotice.h"

#include <cstdint>

/// What is on screen instead of the game being played: a recorded run or a level's par run.
enum class WatchKind { None, Replay, Par };

/// How a replay or par run is being watched; the overlay says so over the recorded picture.
struct WatchOverlay {
    WatchKind kind = WatchKind::None;
    bool paused = false; ///< the picture stands still
    bool fast = false;   ///< it runs at twice its pace
    int figures = 0;     ///< figures the watched run took (its file's score)
    int par = 0;         ///< the par its file names; 0 for none
    int width = 0;       ///< the recorded picture's size, which the recorded cursor is in;
    int height = 0;      ///< 0: no cursor is shown
    bool inClip = false; ///< drawn into a video clip, where there are no keys to tell
};

/// The counters the overlay shows, copied under the world lock by the frame's locked block.
struct OverlayState {
    int gameState = GameTitle;    ///< a GamePhase
    std::int64_t startTime = 0;   ///< ms, when the title screen began
    std::int64_t now = 0;         ///< ms, the system timer at this frame
    int levelCounter = 0;         ///< the level number shown
    int guysThrown = 0;           ///< figures thrown in this level
    int boneBreakers = 0;         ///< bone breaker hits in this level
    int bestScore = 0;            ///< the stored best of levelCounter
    bool newBestScore = false;    ///< this level's run just improved the best
    int par = 0;                  ///< the level's par; 0 shows none
    float framesPerSecond = 0.0f; ///< frame rate while playing
    float stepsPerSecond = 0.0f;  ///< physics iterations per second while playing
    bool throwHint = false;       ///< the player has never thrown: say how to
    bool help = false;            ///< the key help is shown over the game
    int titleLevel = -1;          ///< on the title, the level space starts; -1: no choice to show
    /// The title of the custom level chosen or played, shown in place of its number; empty
    /// for the built-in levels. Kept in the state itself: copying it never allocates.
    char levelName[LevelLimits::s_MaxTitle + 1] = {};
    OverlayNotice notice = OverlayNotice::None; ///< the notice on screen now
    EditorOverlay editor;                       ///< the level editor's texts, when it runs
    WatchOverlay watch;                         ///< set while a recording is watched; never recorded
    int levelsStarted = 0;           ///< levels built so far: a new value is a new run
    std::uint64_t customLevelHash = 0; ///< the custom level played (its content hash); 0 for a built-in level
    int cursorX = 0, cursorY = 0;      ///< the cursor, in window pixels of the picture: a replay shows it
};

/// The overlay's inputs, read from the game's counters (call with worldMutex held).
OverlayState currentOverlayState();
