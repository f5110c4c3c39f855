#pragma once

#include "Math/Vector.h"
#include "Memory/Pointer.h"
#include "game/Character.h"
#include "game/CrateKind.h"
#include "game/GamePhase.h"

#include <ode/ode.h>

#include <array>
#include <cstdint>
#include <vector>

// Process-wide game state shared by the scene, the physics thread, the figures and the
// renderer. Everything here is guarded by worldMutex once the physics thread runs.

/// Capacity of the scene-box tables.
constexpr std::int32_t s_MaxCrates = 1024;

/// The scene boxes: geometry, body and kind of every box, indexed together.
extern std::array<dGeomID, s_MaxCrates> crateGeoms;
extern std::array<dBodyID, s_MaxCrates> crateBodies;
extern std::array<std::int32_t, s_MaxCrates> crateKinds;
/// Entries of the scene-box tables in use.
extern std::int32_t crateCount;
/// The user data of a support's body, by which the renderer tells supports apart; the bodies
/// of the other scene boxes carry none. Never the record of a ragdoll body.
inline void* const s_SupportBodyMarker = reinterpret_cast<void*>(std::uintptr_t{1});

/// The phase of the game, one of GamePhase: GameTitle until the first level is built.
extern int gameState;
/// The next layout to build; after a build, the level number shown to the player.
extern int levelCounter;
/// Figures thrown in the current level.
extern int guysThrown;
/// Hard landings counted in the current level.
extern int boneBreakers;
/// Levels built since the program began (space, r, the next custom level): each build starts
/// a new run, which a recording tells apart by this count. It only ever grows, so that no reset
/// makes a new run look like the one before.
extern int levelsStarted;

/// The figures, oldest first; the newest is the running one.
extern std::vector<Quarn::Memory::Pointer<Character>> figures;

/// The push of the latest throw, the grip it was aimed from and its time (ms).
extern Quarn::Math::Vector3f throwVector;
extern Quarn::Math::Vector3f throwOrigin;
extern std::int64_t throwTime;

/// Releases every figure (each removes its own ragdoll) and empties the list.
void releaseFigures();
