#include "game/OverlayState.h"

#include "System/Clock.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/LevelChoice.h"
#include "game/Pars.h"
#include "game/PhysicsLoop.h"

OverlayState currentOverlayState() {
    OverlayState s;
    s.gameState = gameState;
    s.startTime = startTime;
    s.now = static_cast<std::int64_t>(Quarn::CppHelpers::milliseconds());
    s.levelCounter = levelCounter;
    s.guysThrown = guysThrown;
    s.boneBreakers = boneBreakers;
    const bool known = levelCounter >= 0 && levelCounter < s_BestScoreCount;
    s.bestScore = known ? bestScores[levelCounter] : s_NoBestScore;
    s.newBestScore = newBestScore;
    s.par = parOf(levelCounter);
    s.framesPerSecond = framesPerSecond;
    s.stepsPerSecond = stepsPerSecond;
    s.throwHint = !firstThrowMade;
    s.help = helpShown;
    s.titleLevel = gameState == GameTitle && titleHasChoice(bestScores) ? titleLevel() : -1;
    s.notice = s.now < noticeUntil ? notice : OverlayNotice::None;
    return s;
}
