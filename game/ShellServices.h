#pragma once

#include "Math/Vector.h"

/// What the game logic asks of the application shell and its camera. The entry point fills
/// these in with the real shell; while one is null (headless runs) the request is dropped.
struct ShellServices {
    /// Moves the walking camera to a position (the camera's translation).
    void (*setCameraTranslation)(const Quarn::Math::Vector3f& position) = nullptr;
    /// Switches the camera's walk mode on or off.
    void (*setWalkMode)(bool on) = nullptr;
    /// Asks the shell's message loop to end; shutdown follows.
    void (*quit)() = nullptr;
};

/// The services in use.
extern ShellServices shellServices;
