#pragma once

#include "game/FrameSnapshot.h"

#include <ode/ode.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Headless {

/// The game as start-up leaves it, without window, renderer or sound, through the game core
/// (GameCore.h) that the window runs too: the world started, the baked character from data/
/// in the working folder, the game state reset. Frames run the window's animate step and its
/// frame block through the camera at its home position; scenes are built, figures thrown and
/// keys pressed only through the game's own functions; the caller holds worldMutex where the
/// game would. One instance at a time (the game state is global).
class HeadlessGame {
public:
    /// Window size the aim is computed for.
    static constexpr float s_Width = 1024.0f;
    static constexpr float s_Height = 768.0f;

    /// Resets the game state, starts the world and loads the character; the scene is empty, the
    /// game on its title (gameState -1, levelCounter 0).
    HeadlessGame();
    /// Clears the scene, releases the character and tears the world down.
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    /// The game's animate step (animateGame) at the camera's home view.
    void animate(std::int64_t now, float elapsedMs);
    /// The frame's locked block (copyFrame) at the camera's home view: the copy of what it
    /// shows, the level-complete test (its lines go nowhere) and the overlay's inputs.
    void frame();
    /// What the last frame showed.
    const FrameSnapshot& shown() const { return m_Frame; }
    /// Moves the cursor to the window pixel (x, y), as onMouseMotion does.
    static void moveCursor(int x, int y);

private:
    FrameSnapshot m_Frame;
};

/// Bodies of the physics world: every scene box, then every live ragdoll body and connector
/// body of every figure, oldest figure first.
std::vector<dBodyID> worldBodies();

/// Hash (64-bit FNV-1a) of the position and orientation of every body of worldBodies(), and
/// of every figure's position, yaw and state. Equal worlds give equal hashes.
std::uint64_t poseHash();

/// What a check of the world found wrong; empty when everything holds.
struct WorldFault {
    std::string what;
    bool found() const { return !what.empty(); }
};

/// The largest body speed (world units per world time unit) seen by checkWorld.
struct WorldLimits {
    float maxSpeed = 0;     ///< bodies faster than this are a fault
    float lowestZ = -0.5f;  ///< a body centre below this has fallen through the ground
    int expectedBoxes = -1; ///< crateCount must equal this (-1: not checked)
};

/// Checks every body: finite pose and velocity, speed within limits.maxSpeed, centre above
/// limits.lowestZ; that crateCount is as expected; that the space holds exactly the ground,
/// the scene boxes and the live ragdolls' boxes; that each of the three newest ragdolls keeps
/// all its bodies and older ones none. fastest receives the largest speed seen.
WorldFault checkWorld(const WorldLimits& limits, float& fastest);

/// Resident memory of this process (kB), from /proc/self/statm.
long residentKb();
/// Peak resident memory of this process (kB), from /proc/self/status.
long peakResidentKb();

} // namespace Headless
