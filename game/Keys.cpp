#include "game/Keys.h"

#include "game/Figures.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/PhysicsThread.h"
#include "game/Scene.h"
#include "game/ShellServices.h"

#include <mutex>

void handleKey(unsigned char key) {
    switch (key) {
    case ' ':
        if (gameState == GameTitle || gameState == GameLevelComplete) {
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
    default:
        break;
    }
}

void onKeyPressed(unsigned char key) {
    std::lock_guard<WorldMutex> lock(worldMutex);
    handleKey(key);
}
