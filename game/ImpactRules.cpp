/*
 * Classifies landings by bone name and speed, measures a colliding pair's speed and tells ragdoll
 * bodies apart from scene boxes by their user data.
 */
#include "game/ImpactRules.h"

#include "game/GameState.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

ImpactReaction impactReaction(const char* boneName, float speed) {
    // Head and spine, and the speed limit, are tested before the pelvis, so a pelvis landing at 5
    // breaks bones rather than saying ouch.
    if (std::strstr(boneName, "Head") || std::strstr(boneName, "Spine") || speed > s_BoneBreakerSpeed)
        return ImpactReaction::BoneBreaker;
    if (std::strstr(boneName, "Pelvis"))
        return ImpactReaction::Ouch;
    return ImpactReaction::Collide;
}

float impactSpeed(dBodyID body1, dBodyID body2) {
    // Opposite velocities cancel: (1, 0, 0) and (-1, 0, 0) give speed 0, while (3, 0, 0) against a
    // null body gives 3.
    double sum[3] = {0, 0, 0};
    for (dBodyID body : {body1, body2}) {
        if (body == nullptr)
            continue;
        const dReal* v = dBodyGetLinearVel(body);
        for (int i = 0; i < 3; ++i)
            sum[i] += v[i];
    }
    return static_cast<float>(std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]));
}

void* ragdollDataOf(dBodyID body) {
    if (body == nullptr)
        return nullptr;
    void* data = dBodyGetData(body);
    // Scene boxes mark supports and leave everything else unmarked; neither is a ragdoll.
    if (data == s_SupportBodyMarker)
        return nullptr;
    return data;
}
