#pragma once

#include "game/GamePhase.h"

#include <cstdint>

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
};

/// The overlay's inputs, read from the game's counters (call with worldMutex held).
OverlayState currentOverlayState();
