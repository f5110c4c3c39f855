#pragma once

#include <ode/ode.h>

// How a figure reacts to its first hard landing: by the body part that hit and the speed.

/// The one sound (and count) a landing makes.
enum class ImpactReaction {
    BoneBreaker, ///< head, spine or any hit faster than s_BoneBreakerSpeed: crack, counted
    Ouch,        ///< the pelvis, slower
    Collide      ///< any other part, slower
};

/// Pairs slower than this make no reaction at all.
constexpr float s_ImpactMinSpeed = 1.0f;
/// Any landing faster than this breaks bones, whatever part hits.
constexpr float s_BoneBreakerSpeed = 4.0f;

/// The reaction to a landing of the bone named boneName at speed.
ImpactReaction impactReaction(const char* boneName, float speed);

/// The speed of a colliding pair: the length of the sum of both bodies' linear velocities
/// (so bodies meeting head-on cancel out); a null body counts as resting.
float impactSpeed(dBodyID body1, dBodyID body2);

/// The ragdoll record a body carries, or null for no body and for the scene boxes' markers
/// 0 and 1.
void* ragdollDataOf(dBodyID body);
