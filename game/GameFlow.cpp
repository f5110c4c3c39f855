/*
 * Keeps the flow counters, the best-score table, the level-end test and the frame-rate meter.
 * levelIsDown reads the scene-box tables, and levelCompleteTest turns a down level into the
 * complete phase with its scoring and log lines. countFrame measures windows of just over a second
 * in file-local state, which resetFrameCount clears.
 */
#include "game/GameFlow.h"

#include "ODEHelpers/BoxBody.h"
#include "System/Assert.h"
#include "game/CustomLevels.h"
#include "game/GameState.h"
#include "game/Pars.h"
#include "game/Sounds.h"

#include <algorithm>

std::int32_t bestScores[s_BestScoreCount];
bool newBestScore = false;
bool showRagdollBoxes = false;
bool cameraModeToggle = true;
float framesPerSecond = 0.0f;
std::int64_t startTime = 0;
bool firstThrowMade = false;
bool helpShown = false;
OverlayNotice notice = OverlayNotice::None;
std::int64_t noticeUntil = 0;

namespace {

// s_Frames counts frames since s_FrameWindowStart; s_FrameWindowStarted tells a window starting at
// clock 0 apart from no window yet.
std::int64_t s_Frames = 0;
std::int64_t s_FrameWindowStart = 0;
bool s_FrameWindowStarted = false;

} // namespace

void clearBestScores() {
    std::fill(std::begin(bestScores), std::end(bestScores), s_NoBestScore);
}

bool boxStillStanding(std::int32_t kind, float z) {
    return kind != CrateSupport && z > s_DownHeight;
}

// A scene with no boxes counts as down, since no box is left to keep it going.
bool levelIsDown() {
    for (std::int32_t i = 0; i < crateCount; ++i)
        if (boxStillStanding(crateKinds[i], Quarn::ODEHelpers::geomPosition(crateGeoms[i]).z()))
            return false;
    return true;
}

void levelCompleteTest(bool down, std::FILE* log) {
    if (!down || gameState != GamePlaying)
        return;
    // levelCounter indexes bestScores, so it must lie within the table even when a custom level is
    // played.
    QUARN_ASSERT(levelCounter >= 0 && levelCounter < s_BestScoreCount);
    playSound(GameSound::Win);
    gameState = GameLevelComplete;
    newBestScore = false;
    // A level of the player's own keeps its score apart: the table holds the built-in ones.
    const bool custom = playingCustomLevel();
    // best is a reference, so the assignment below writes straight into the custom level's entry
    // or into the table.
    std::int32_t& best = custom ? currentCustomLevel().best : bestScores[levelCounter];
    // Compared unsigned: a stored negative best turns into a very large value, so any throw count
    // replaces it.
    if (static_cast<std::uint32_t>(guysThrown) < static_cast<std::uint32_t>(best)) {
        best = guysThrown;
        newBestScore = true;
    }
    std::fprintf(log, "**** Well done! (press space to continue) ****\n");
    std::fprintf(log, "It took %d poor guys.\n", guysThrown);
    if (newBestScore)
        std::fprintf(log, "     ! BEST score !\n");
    std::fprintf(log, "Number of bone breaker: %d\n", boneBreakers);
    const std::int32_t par = playedLevelPar();
    if (par != s_NoPar)
        std::fprintf(log, "Par for this level: %d\n", par);
    std::fflush(log);
}

void resetFrameCount() {
    s_Frames = 0;
    s_FrameWindowStart = 0;
    s_FrameWindowStarted = false;
}

void countFrame(std::int64_t now) {
    if (!s_FrameWindowStarted) {
        s_FrameWindowStart = now;
        s_FrameWindowStarted = true;
    }
    // A window closes on the first frame more than 1000 ms after it began: 61 frames over 1016 ms
    // gives about 60.0.
    if (now - s_FrameWindowStart > 1000) {
        framesPerSecond =
            static_cast<float>(s_Frames) * 1000.0f / static_cast<float>(now - s_FrameWindowStart);
        s_Frames = 0;
        s_FrameWindowStart = now;
    }
    // The frame that closes a window is counted in the next one, because the counter is reset
    // before this increment.
    ++s_Frames;
}
