/*
 * Builds the overlay's per-frame snapshot by copying the game's globals into a fresh OverlayState,
 * returned by value. Custom levels take precedence over built-in ones for best score, par and
 * name. The custom level's hash is cached per level built, and the notice is cleared once its time
 * is up.
 */
#include "game/OverlayState.h"

#include "System/Clock.h"
#include "game/Aim.h"
#include "game/CustomLevels.h"
#include "game/EditorSession.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/LevelChoice.h"
#include "game/Pars.h"
#include "game/PhysicsLoop.h"

#include <cstdio>

namespace {

/// The played custom level's content hash, worked out once per level built: hashing its text
/// every frame would allocate inside the locked block.
std::uint64_t playedLevelHash(bool custom) {
    // -1 differs from any count of levels built, so the first call always hashes.
    static int s_HashedFor = -1;
    static std::uint64_t s_Hash = 0;
    if (s_HashedFor != levelsStarted) {
        s_HashedFor = levelsStarted;
        s_Hash = custom ? currentCustomLevel().file.contentHash() : 0;
    }
    // A built-in level reports 0 even when the cache was filled for the same levelsStarted.
    return custom ? s_Hash : 0;
}

} // namespace

OverlayState currentOverlayState() {
    OverlayState s;
    s.gameState = gameState;
    s.startTime = startTime;
    s.now = static_cast<std::int64_t>(Quarn::CppHelpers::milliseconds());
    s.levelCounter = levelCounter;
    s.guysThrown = guysThrown;
    s.boneBreakers = boneBreakers;
    // Guards the bestScores index: for example, a levelCounter of -1 or s_BestScoreCount gives
    // s_NoBestScore.
    const bool known = levelCounter >= 0 && levelCounter < s_BestScoreCount;
    const bool custom = playingCustomLevel();
    s.bestScore = custom ? currentCustomLevel().best : known ? bestScores[levelCounter] : s_NoBestScore;
    s.newBestScore = newBestScore;
    s.par = playedLevelPar();
    s.framesPerSecond = framesPerSecond;
    s.stepsPerSecond = stepsPerSecond;
    s.throwHint = !firstThrowMade;
    s.help = helpShown;
    const int customs = customLevelsOnly ? 0 : static_cast<int>(customLevels.size());
    // The level choice shows only on the title, when custom levels are not the only ones and there
    // is a choice to make.
    s.titleLevel = gameState == GameTitle && !customLevelsOnly && titleHasChoice(bestScores, customs)
                       ? titleLevel()
                       : -1;
    // Built-in levels keep the zeroed, empty name; snprintf cuts an over-long title to the array
    // and always ends it with a terminator.
    if (custom)
        std::snprintf(s.levelName, sizeof s.levelName, "%s", currentCustomLevel().file.title().c_str());
    s.levelsStarted = levelsStarted;
    s.customLevelHash = playedLevelHash(custom);
    s.cursorX = static_cast<int>(mouseX);
    s.cursorY = static_cast<int>(mouseY);
    // The notice expires by time alone, so nothing has to clear it.
    s.notice = s.now < noticeUntil ? notice : OverlayNotice::None;
    if (editorSession != nullptr)
        s.editor = editorSession->overlay();
    return s;
}
