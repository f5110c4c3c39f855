#include "game/Keys.h"

#include "System/Clock.h"
#include "game/CustomLevels.h"
#include "game/Figures.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/LevelChoice.h"
#include "game/OverlayState.h"
#include "game/ParReplays.h"
#include "game/PhysicsThread.h"
#include "game/ReplayLevel.h"
#include "game/ReplayStore.h"
#include "game/Scene.h"
#include "game/ShellServices.h"
#include "game/Sounds.h"
#include "game/Watching.h"

#include <cstdio>
#include <mutex>

namespace {

/// The level being played, built again from its start: its counters back to zero, a new
/// runner; nothing of the spoiled attempt counts.
void restartLevel() {
    if (playingCustomLevel()) {
        clearScene();
        buildLevel();
        spawnFigure();
        std::fprintf(stderr, "Level \"%s\" restarted\n", currentCustomLevel().file.title().c_str());
        std::fflush(stderr);
        return;
    }
    const int level = levelCounter;
    clearScene();
    chooseTitleLevel(level);
    buildLevel();
    spawnFigure();
    std::fprintf(stderr, "Level %d restarted\n", level);
    std::fflush(stderr);
}

void toggleMute() {
    setSoundMuted(!soundMuted());
    notice = soundMuted() ? OverlayNotice::SoundOff : OverlayNotice::SoundOn;
    noticeUntil = static_cast<std::int64_t>(Quarn::CppHelpers::milliseconds()) + s_NoticeMs;
}

void chooseNeighbour(int step) {
    // "-level FILE" plays that file alone: nothing to choose.
    if (gameState == GameTitle && !customLevelsOnly)
        chooseTitleLevel(
            neighbourChoice(bestScores, titleLevel(), step, static_cast<int>(customLevels.size())));
}

bool watchScreen() {
    return gameState == GameTitle || gameState == GameLevelComplete;
}

/// The level the screen offers to watch: on the title the one space would start, on the level
/// complete screen the one just played.
ReplayLevel offeredLevel() {
    if (gameState == GameLevelComplete)
        return ReplayLevel::of(currentOverlayState());
    if (playingCustomLevel())
        return ReplayLevel::customLevel(currentCustomLevel().file.contentHash());
    return ReplayLevel::builtIn(titleLevel());
}

/// v: the title's level at its best, or the level just completed as it was played.
void watchReplay() {
    const ReplayStore store = ReplayStore::fromEnvironment();
    const ReplayLevel level = offeredLevel();
    const std::string path =
        gameState == GameTitle ? store.bestReplayPath(level) : store.lastReplayPath(level);
    watchFile(path, WatchKind::Replay, OverlayNotice::NoReplay, stderr);
}

/// p: the level won at its par; a level file has no par run kept.
void watchPar() {
    const ReplayLevel level = offeredLevel();
    if (level.custom) {
        showNotice(OverlayNotice::NoParRun);
        return;
    }
    watchFile(parReplayPath(level.level), WatchKind::Par, OverlayNotice::NoParRun, stderr);
}

} // namespace

void handleKey(unsigned char key) {
    if (watching()) {
        watchKey(key);
        return;
    }
    switch (key) {
    case ' ':
        if (gameState == GameTitle || gameState == GameLevelComplete) {
            dropWatchNotice();
            // After a custom level comes the next of them; the built-in cycle moves on by itself.
            if (gameState == GameLevelComplete)
                advanceCustomLevel();
            clearScene();
            buildLevel();
            spawnFigure();
        }
        break;
    case 'b':
        showRagdollBoxes = !showRagdollBoxes;
        break;
    case 'c':
        dropOrRespawn();
        break;
    case 'e':
        if (shellServices.setWalkMode)
            shellServices.setWalkMode(cameraModeToggle);
        cameraModeToggle = !cameraModeToggle;
        break;
    case 'q':
        if (shellServices.quit)
            shellServices.quit();
        break;
    case 'r':
        if (gameState == GamePlaying)
            restartLevel();
        break;
    case 'm':
        toggleMute();
        break;
    case 'h':
        helpShown = !helpShown;
        break;
    case 'v':
        if (watchScreen())
            watchReplay();
        break;
    case 'p':
        if (watchScreen())
            watchPar();
        break;
    default:
        break;
    }
}

void handleRawKey(unsigned char code) {
    if (watching()) {
        watchRawKey(code);
        return;
    }
    switch (code) {
    case RawKeyF1:
        helpShown = !helpShown;
        break;
    case RawKeyLeft:
        chooseNeighbour(-1);
        break;
    case RawKeyRight:
        chooseNeighbour(+1);
        break;
    default:
        break;
    }
}

bool handleEscape() {
    if (!watching())
        return false;
    stopWatching();
    return true;
}

bool onEscapePressed() {
    std::lock_guard<WorldMutex> lock(worldMutex);
    return handleEscape();
}

void onKeyPressed(unsigned char key) {
    std::lock_guard<WorldMutex> lock(worldMutex);
    handleKey(key);
}

void onRawKeyPressed(unsigned char code) {
    std::lock_guard<WorldMutex> lock(worldMutex);
    handleRawKey(code);
}
