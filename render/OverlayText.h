#pragma once

#include "game/OverlayState.h"

#include <cstdint>
#include <string>
#include <vector>

// What the overlay writes on screen in each game state: the texts, where they go, how large,
// in which font and how they are blended. Worked out apart from the drawing so that the rules
// (title delay, the blinking best score) can be checked on their own.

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
/// The line above them that says where the key help is.
extern const char* const overlayHelpPointer;
/// What the playing screen says until the player's first throw.
extern const char* const overlayThrowHint;
/// The key help, top to bottom.
extern const std::vector<const char*> overlayHelpLines;
/// The level editor's keys, on its screen, top to bottom.
extern const std::vector<const char*> overlayEditorKeys;
/// What the editor's play of its level says: how to go back.
extern const char* const overlayEditorWayBack;

/// The keys while a recording is watched.
extern const char* const overlayWatchKeys;
/// What marks the recorded cursor over a replayed level.
extern const char* const overlayCursorMark;

/// Milliseconds the title screen shows only the logo.
constexpr std::int64_t titleTextDelay = 3000;

/// The lines to print for `state`, in drawing order.
std::vector<OverlayLine> overlayLines(const OverlayState& state);
