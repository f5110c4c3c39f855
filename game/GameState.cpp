/*
 * Defines the shared scene-box tables, game counters, figure list and latest-throw values, all
 * starting empty or zero with the title phase.
 */
#include "game/GameState.h"

#include "game/Character.h"

std::array<dGeomID, s_MaxCrates> crateGeoms{};
std::array<dBodyID, s_MaxCrates> crateBodies{};
std::array<std::int32_t, s_MaxCrates> crateKinds{};
std::int32_t crateCount = 0;

int gameState = GameTitle;
int levelCounter = 0;
int guysThrown = 0;
int boneBreakers = 0;
int levelsStarted = 0;

std::vector<Quarn::Memory::Pointer<Character>> figures;

Quarn::Math::Vector3f throwVector;
Quarn::Math::Vector3f throwOrigin;
std::int64_t throwTime = 0;

void releaseFigures() {
    figures.clear();
}
