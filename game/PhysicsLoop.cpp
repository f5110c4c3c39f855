#include "game/PhysicsLoop.h"

#include "Mesh/RagdollController.h"

#include "game/Character.h"
#include "game/GameState.h"
#include "game/PlayReport.h"

#include <algorithm>
#include <cmath>

float stepsPerSecond = 0;

namespace {

/// The figure thrown last (second-newest, since every throw spawns a runner) while it is a
/// ragdoll; null otherwise.
Character* thrownFigure() {
    if (figures.size() < 2)
        return nullptr;
    Character* figure = figures[figures.size() - 2].rawUnchecked();
    if (figure == nullptr || figure->figureState != Character::s_Ragdoll)
        return nullptr;
    return figure;
}

} // namespace

PhysicsLoop::PhysicsLoop(std::int64_t now, StepFunction step)
    : m_Step(step), m_LastStep(now), m_RateStart(now) {}

std::int64_t PhysicsLoop::msUntilDue(std::int64_t now) const {
    return std::max<std::int64_t>(0, s_PaceMs - (now - m_LastStep));
}

void PhysicsLoop::measureRate(std::int64_t now) {
    if (now - m_RateStart > 1000) {
        stepsPerSecond = static_cast<float>(m_Iterations) * 1000.0f / static_cast<float>(now - m_RateStart);
        PlayReport::rateWindow(stepsPerSecond);
        m_Iterations = 0;
        m_RateStart = now;
    }
    ++m_Iterations;
}

void PhysicsLoop::iterate(std::int64_t now) {
    measureRate(now);
    float remaining = static_cast<float>(now - m_LastStep);
    if (remaining <= 0)
        return;
    m_LastStep = now;
    restStillRagdolls(remaining);

    Character* thrown = thrownFigure();
    float elapsed = 0;
    while (remaining > 0) {
        const float step = std::min(remaining, s_MaxSubStepMs);
        if (thrown) {
            elapsed += step;
            const float strength = throwPushFactor(elapsed, now - throwTime);
            if (strength > 0)
                pushThrownFigure(*thrown, strength);
        }
        m_Step(step * s_WorldUnitsPerMs);
        PlayReport::subStep(step);
        remaining -= step;
    }
}

void PhysicsLoop::restStillRagdolls(float steppedMs) {
    // Ragdolls settle into a slow jitter that the world's per-body resting test never
    // catches, so they would twitch for ever; here they are put to rest as a whole.
    m_SinceRestCheck += steppedMs;
    if (m_SinceRestCheck < s_RestCheckMs)
        return;
    m_SinceRestCheck = 0;
    for (const Quarn::Memory::Pointer<Character>& figure : figures)
        if (Quarn::Mesh::RagdollController* ragdoll = figure.isNull() ? nullptr : figure->ragdoll())
            ragdoll->restIfStill(s_RestTolerance);
}

float throwPushFactor(float elapsedMs, std::int64_t sinceThrowMs) {
    const float s = (elapsedMs + static_cast<float>(sinceThrowMs)) * 0.005f;
    if (s >= 1.0f)
        return 0.0f;
    return std::sin(3.14159265358979f * s);
}

void pushThrownFigure(Character& figure, float strength) {
    Quarn::Mesh::RagdollController* ragdoll = figure.ragdoll();
    if (ragdoll == nullptr)
        return;
    // The push is given in the figure's frame; a ragdoll's frame is the world's.
    const Quarn::Math::Vector3f force =
        figure.worldMatrix().inverse().transformVector(throwVector) * strength;
    // Each body but the first (the small box at the root joint) gets the push at its own
    // centre. Given at the grip, as the throw line suggests, the force's arm spun the light
    // hand, finger and toe boxes hard enough to fling them far faster than the figure and
    // through the ground; at the centres the figure flies where it is aimed, limbs trailing.
    // The ragdoll wakes what it pushes: a figure pushed while put to rest kept the forces and
    // was flung through the ground in one step when another touched it a second later.
    ragdoll->addForce(force, 1);
}
