/*
 * Turns an OverlayState into the text lines the overlay prints, each with a position, glyph
 * height, font and blend mode, without touching the device. overlayLines picks the lines for the
 * current game phase, then appends the editor's way back, the notices, the key help and the watch
 * banner in that drawing order. Each helper appends to the shared vector. Fixed texts are the
 * exported constants, and numbers are formatted into fixed 128-byte buffers.
 */
#include "render/OverlayText.h"

#include "game/LevelFile.h"

#include <cstdio>

const char* const overlayCreditsLine = "Tumblewreck - fling the poor guys, topple the crates";
const char* const overlayHelpPointer = "F1 or h: keys";
const char* const overlayThrowHint =
    "Pull back like a sling: the guy flies away from the cursor. Click to throw.";
const std::vector<const char*> overlayHelpLines = {
    "Keys (F1 or h again: back to the game)",
    "mouse: aim, pulling back like a sling   click: throw",
    "space: start the level, or the next one",
    "left, right (title): choose the level",
    "r: restart the level   c: drop or send the runner",
    "b: ragdoll boxes   e: walking camera (w a s d)",
    "m: sound on or off   F11, Alt+Enter: fullscreen",
    "v (title, level end): replay   p: the level won at par",
    "gamepad: stick aims, A throws, Start is space, X is c",
    "q, Esc (or Back twice on a gamepad): quit",
};

const std::vector<const char*> overlayEditorKeys = {
    "1 tower   2 gate   3 pillar   click: put up, or drag one   right click, x: remove",
    "wheel, + and -: crates or width   [ and ]: height   u, ctrl+z: undo",
    "p: play   f: find the par   s, ctrl+s: save   q: quit",
};
const char* const overlayEditorWayBack = "p: back to the editor";
const char* const overlayCursorMark = "+";
const char* const overlayWatchKeys = "space: pause   right: twice as fast   Esc: back";

namespace {

// snprintf cuts off anything past 127 characters, and pattern must take exactly one int.
std::string formatInt(const char* pattern, int value) {
    char text[128];
    std::snprintf(text, sizeof(text), pattern, value);
    return text;
}

OverlayLine line(std::string text, float x, float y, float size, OverlayFont font, OverlayMix mix) {
    OverlayLine l;
    l.text = std::move(text);
    l.x = x;
    l.y = y;
    l.size = size;
    l.font = font;
    l.mix = mix;
    return l;
}

// Nothing is shown until titleTextDelay has passed: with startTime 1000, now 4000 shows nothing
// and now 4001 shows the prompt and the credits.
void titleLines(const OverlayState& s, std::vector<OverlayLine>& lines) {
    // A clock reading earlier than the start counts as "not yet".
    if (s.now < s.startTime || s.now - s.startTime <= titleTextDelay)
        return;
    lines.push_back(
        line("(press space to start)", 0.22f, 0.4f, 0.05f, OverlayFont::Game, OverlayMix::AlphaTest));
    lines.push_back(line(overlayCreditsLine, 0.0f, 0.0f, 0.02f, OverlayFont::Base, OverlayMix::Blend));
    lines.push_back(line(overlayHelpPointer, 0.0f, 0.025f, 0.02f, OverlayFont::Base, OverlayMix::Blend));
    // A custom level is shown by its title, chosen or (with -level) the only one to play; the
    // keys that choose go on the line below, where a long title leaves them room.
    if (s.levelName[0] != '\0') {
        // The choosing hint goes only with a non-negative titleLevel. With no name and a negative
        // titleLevel, no level line is printed at all.
        lines.push_back(line(s.levelName, 0.22f, 0.33f, 0.04f, OverlayFont::Game, OverlayMix::AlphaTest));
        if (s.titleLevel >= 0)
            lines.push_back(
                line("(left, right: choose)", 0.22f, 0.28f, 0.04f, OverlayFont::Game, OverlayMix::AlphaTest));
    } else if (s.titleLevel >= 0)
        lines.push_back(line(formatInt("Level %d   (left, right: choose)", s.titleLevel), 0.22f, 0.33f, 0.04f,
                             OverlayFont::Game, OverlayMix::AlphaTest));
}

void levelCompleteLines(const OverlayState& s, std::vector<OverlayLine>& lines) {
    const OverlayFont game = OverlayFont::Game;
    const OverlayMix test = OverlayMix::AlphaTest;
    // The report lines run down from 0.9 in steps of 0.04, and the best score sits to the right at
    // 0.6, on the same row as the thrown count.
    lines.push_back(line("Well done (press space to continue)", 0.04f, 0.9f, 0.05f, game, test));
    // A custom name is printed after a leading space; otherwise the level counter is shown, as in
    // " Level 3".
    const std::string level =
        s.levelName[0] != '\0' ? std::string(" ") + s.levelName : formatInt(" Level %d", s.levelCounter);
    lines.push_back(line(level, 0.04f, 0.84f, 0.04f, game, test));
    lines.push_back(
        line(formatInt("   -> %d poor guys thrown.", s.guysThrown), 0.04f, 0.8f, 0.04f, game, test));
    // With now 1700, 1700 / 500 = 3 is odd and the line shows; at 2100 the count is 4 and it is
    // hidden.
    if (s.newBestScore) {
        // Shown while the timer's half-second count is odd: on and off once a second.
        if ((static_cast<std::uint64_t>(s.now) / 500) % 2 == 1)
            lines.push_back(line("   Best Score !!", 0.6f, 0.8f, 0.04f, game, test));
    } else {
        // Without a new best score, the stored best is shown steadily in the same place.
        lines.push_back(line(formatInt("   Best: %d", s.bestScore), 0.6f, 0.8f, 0.04f, game, test));
    }
    lines.push_back(
        line(formatInt("   -> %d bone breaker.", s.boneBreakers), 0.04f, 0.76f, 0.04f, game, test));
    // Below the report, one line further down.
    if (s.par > 0)
        lines.push_back(line(formatInt("   Par: %d", s.par), 0.04f, 0.72f, 0.04f, game, test));
}

// The rates are rounded for display: 59.96 frames and 240.4 steps read "60.0 FPS 240 iter/sec".
void playingLines(const OverlayState& s, std::vector<OverlayLine>& lines) {
    char text[128];
    std::snprintf(text, sizeof(text), "%.1f FPS %.0f iter/sec", static_cast<double>(s.framesPerSecond),
                  static_cast<double>(s.stepsPerSecond));
    lines.push_back(line(text, 0.04f, 0.01f, 0.02f, OverlayFont::Base, OverlayMix::Blend));
    // Across the top, over the sky: nothing of the scene stands there.
    if (s.throwHint)
        lines.push_back(line(overlayThrowHint, 0.02f, 0.95f, 0.025f, OverlayFont::Base, OverlayMix::Blend));
}

/// What a key to watch found nothing to show; longer than the sound notices, so given a line
/// of its own under the title's prompt.
const char* watchNoticeText(OverlayNotice notice) {
    // Only the three watch notices have a text. Every other notice, the sound ones included, gives
    // null, and noticeLines then adds no watch line.
    switch (notice) {
    case OverlayNotice::NoReplay:
        return "No replay of this level yet";
    case OverlayNotice::ReplayUnreadable:
        return "The replay cannot be read (see the console)";
    case OverlayNotice::NoParRun:
        return "No par run for this level";
    default:
        return nullptr;
    }
}

void noticeLines(const OverlayState& s, std::vector<OverlayLine>& lines) {
    // s.notice holds a single value, so at most one of the sound line and the watch line is added.
    const char* text = s.notice == OverlayNotice::SoundOff  ? "Sound off"
                       : s.notice == OverlayNotice::SoundOn ? "Sound on"
                                                            : nullptr;
    if (text != nullptr)
        lines.push_back(line(text, 0.78f, 0.88f, 0.04f, OverlayFont::Game, OverlayMix::AlphaTest));
    if (const char* watch = watchNoticeText(s.notice))
        lines.push_back(line(watch, 0.22f, 0.5f, 0.04f, OverlayFont::Game, OverlayMix::AlphaTest));
}

/// Where the recorded cursor was while a level was played: the window drew the system's
/// cursor, which no recorded frame holds, so a replay marks it with a cross centred on it.
void cursorLine(const OverlayState& s, std::vector<OverlayLine>& lines) {
    const WatchOverlay& w = s.watch;
    // Nothing is drawn outside the playing state, and there is no division when the recorded
    // window size is zero or negative.
    if (s.gameState != GamePlaying || w.width <= 0 || w.height <= 0)
        return;
    const float size = 0.04f;
    const float x = static_cast<float>(s.cursorX) / static_cast<float>(w.width);
    // The y value is flipped because window pixels count from the top while line positions count
    // from the bottom. On an 800 by 600 window, cursor (400, 150) gives (0.5, 0.75), and the
    // mark's corner goes to (0.48, 0.73) so the cross is centred on the cursor.
    const float y = 1.0f - static_cast<float>(s.cursorY) / static_cast<float>(w.height);
    lines.push_back(line(overlayCursorMark, x - size / 2, y - size / 2, size, OverlayFont::Game, OverlayMix::AlphaTest));
}

/// Says over a watched recording what it is and which keys watch it; along the bottom, where
/// the recorded screens write nothing but the frame rate.
void watchLines(const OverlayState& s, std::vector<OverlayLine>& lines) {
    const WatchOverlay& w = s.watch;
    // A par run reads like "Par run - Level 4: won with 3 figures, par 3"; a replay's banner
    // carries no result.
    std::string text = w.kind == WatchKind::Par ? "Par run - " : "Replay - ";
    text += s.levelName[0] != '\0' ? std::string(s.levelName) : formatInt("Level %d", s.levelCounter);
    if (w.kind == WatchKind::Par)
        text += formatInt(": won with %d figures", w.figures) + formatInt(", par %d", w.par);
    if (w.fast)
        text += "   (twice as fast)";
    lines.push_back(line(text, 0.02f, 0.085f, 0.035f, OverlayFont::Game, OverlayMix::AlphaTest));
    if (!w.inClip)
        lines.push_back(line(overlayWatchKeys, 0.02f, 0.045f, 0.028f, OverlayFont::Game, OverlayMix::AlphaTest));
    cursorLine(s, lines);
    if (w.paused)
        lines.push_back(line("paused", 0.42f, 0.5f, 0.06f, OverlayFont::Game, OverlayMix::AlphaTest));
}

/// What the editor shows of a builder's values: "Tower (next): 6 crates on a post of 1".
std::string builderValues(const EditorOverlay& e) {
    // %g drops trailing zeros, so heights read as 1, 1.5 or 2.25, and the crate count takes an s
    // unless it is 1. Any builder other than Tower or Gate is written as a pillar.
    char text[128];
    const char* which = e.selected ? "selected" : "next";
    const double h = static_cast<double>(e.height);
    if (e.builder == BuilderCall::Tower)
        std::snprintf(text, sizeof text, "Tower (%s): %d crate%s on a post of %g", which, e.crates,
                      e.crates == 1 ? "" : "s", h);
    else if (e.builder == BuilderCall::Gate)
        std::snprintf(text, sizeof text, "Gate (%s): %g wide, legs of %g", which,
                      static_cast<double>(e.width), h);
    else
        std::snprintf(text, sizeof text, "Pillar (%s): %g high", which, h);
    return text;
}

void editorLines(const OverlayState& s, std::vector<OverlayLine>& lines) {
    const EditorOverlay& e = s.editor;
    const OverlayFont game = OverlayFont::Game;
    const OverlayMix test = OverlayMix::AlphaTest;
    std::string head = std::string("\"") + e.title + "\" - " + e.file + (e.unsaved ? " (not saved)" : "");
    lines.push_back(line(head, 0.02f, 0.95f, 0.035f, game, test));
    std::string level = builderValues(e) + "     " + formatInt("%d boxes", e.boxes) +
                        (e.par > 0 ? formatInt(", par %d", e.par) : std::string(", no par yet"));
    lines.push_back(line(level, 0.02f, 0.91f, 0.028f, game, test));
    // The notice and solver lines appear only when their text is not empty. Each keeps its own
    // row, so a missing one leaves a gap.
    if (e.notice[0] != '\0')
        lines.push_back(line(e.notice, 0.02f, 0.865f, 0.03f, game, test));
    if (e.solver[0] != '\0')
        lines.push_back(line(e.solver, 0.02f, 0.825f, 0.026f, game, test));
    // The key lines run down from 0.075 in steps of 0.032, so the three rows sit at 0.075, 0.043
    // and 0.011, just above the bottom edge.
    float y = 0.075f;
    for (const char* keys : overlayEditorKeys) {
        lines.push_back(line(keys, 0.02f, y, 0.024f, game, test));
        y -= 0.032f;
    }
}

void helpLines(std::vector<OverlayLine>& lines) {
    // Ten help lines starting at 0.86 and going down by 0.045 put the last one at 0.455, near the
    // middle of the window.
    float y = 0.86f;
    for (const char* text : overlayHelpLines) {
        lines.push_back(line(text, 0.06f, y, 0.032f, OverlayFont::Game, OverlayMix::AlphaTest));
        y -= 0.045f;
    }
}

} // namespace

std::vector<OverlayLine> overlayLines(const OverlayState& state) {
    std::vector<OverlayLine> lines;
    switch (state.gameState) {
    case GameTitle:
        titleLines(state, lines);
        break;
    case GamePlaying:
        playingLines(state, lines);
        break;
    case GameLevelComplete:
        levelCompleteLines(state, lines);
        break;
    default:
        // The editor's own screen; any other phase prints nothing.
        if (state.gameState == GameEditing && state.editor.open)
            editorLines(state, lines);
        break;
    }
    // Added in any phase, while the editor's level is being played.
    if (state.editor.playing)
        lines.push_back(
            line(overlayEditorWayBack, 0.66f, 0.015f, 0.03f, OverlayFont::Game, OverlayMix::AlphaTest));
    // The notices, help and watch banner come after the phase's lines in drawing order.
    noticeLines(state, lines);
    if (state.help)
        helpLines(lines);
    // The banner, the cursor mark and the pause word appear only while a recording is being
    // watched.
    if (state.watch.kind != WatchKind::None)
        watchLines(state, lines);
    return lines;
}
