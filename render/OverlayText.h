#pragma once

#include "game/GamePhase.h"

#include <cstdint>
#include <string>
#include <vector>

// What the overlay writes on screen in each game state: the texts, where they go, how large,
// in which font and how they are blended. Worked out apart from the drawing so that the rules
// (title delay, the blinking best score) can be checked on their own.

/// The counters the overlay reads, copied under the world lock.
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

/// Which of the two fonts a line uses.
enum class OverlayFont { Base, Game };

/// How a line is mixed into the frame: alpha testing (solid glyphs) or blending (soft ones).
enum class OverlayMix { AlphaTest, Blend };

/// One line of text: lower-left corner and glyph height as fractions of the window.
struct OverlayLine {
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    float size = 0.0f;
    OverlayFont font = OverlayFont::Game;
    OverlayMix mix = OverlayMix::AlphaTest;
};

/// The words under the title prompt.
extern const char* const overlayCreditsLine;

/// Milliseconds the title screen shows only the logo.
constexpr std::int64_t titleTextDelay = 3000;

/// The lines to print for `state`, in drawing order.
std::vector<OverlayLine> overlayLines(const OverlayState& state);
