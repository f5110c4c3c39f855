#pragma once

#include <cstdint>
#include <ode/ode.h>

class Character;

// A thrown figure screams shortly after the throw, and its first hard landing makes one
// sound chosen by the body part that hit and the speed. Both run with worldMutex held.

/// The figure that screamed last and when (ms).
extern std::int64_t lastArghTime;
extern const Character* lastArghFigure;

/// Time after a throw (or the last reaction) in which a figure's contacts stay silent (ms).
constexpr std::int64_t s_ImpactQuietMs = 500;
/// Shortest time between two screams (ms).
constexpr std::int64_t s_ScreamPauseMs = 5000;

/// The contact hook of the physics world: a pair of one ragdoll bone of a live figure and
/// anything that is not a ragdoll, meeting faster than 1, makes that figure's one impact
/// reaction (crack and "Bone breaker !" with a count, ouch, or collide). Runs inside the
/// physics step; the contacts are not read.
void impactHook(dBodyID body1, dBodyID body2, dContact* contacts, int count);

/// The scream of the figure thrown last, at the end of every frame: once, more than 200 ms
/// after the throw, unless it has landed or someone screamed in the last 5 s.
void screamRule(std::int64_t now);
