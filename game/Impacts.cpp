/*
 * Turns physics contacts into figure reactions and runs the scream of a flying figure. impactHook,
 * installed as the contact hook, keeps only fast contacts between exactly one ragdoll body and
 * something else. It finds the live figure owning the ragdoll and reacts once per figure, counting
 * bone breakers. screamRule plays a scream for the figure thrown last, at most once per figure and
 * spaced by a pause, until it lands.
 */
#include "game/Impacts.h"

#include "Mesh/RagdollController.h"
#include "System/Clock.h"
#include "game/Character.h"
#include "game/Figures.h"
#include "game/GameState.h"
#include "game/ImpactRules.h"
#include "game/Sounds.h"

#include <cstdio>

using Quarn::Mesh::RagdollController;

std::int64_t lastArghTime = 0;
const Character* lastArghFigure = nullptr;

namespace {

/// The live figure whose ragdoll this is, or null.
Character* ownerOf(const RagdollController* ragdoll) {
    // Only the newest s_LiveFigures figures are searched, so a contact on an older figure's
    // ragdoll finds no owner and makes no sound.
    const std::size_t first = figures.size() > s_LiveFigures ? figures.size() - s_LiveFigures : 0;
    for (std::size_t i = first; i < figures.size(); ++i)
        if (figures[i]->controller.rawUnchecked() == ragdoll)
            return figures[i].rawUnchecked();
    return nullptr;
}

void react(ImpactReaction reaction) {
    switch (reaction) {
    case ImpactReaction::BoneBreaker:
        std::fprintf(stderr, "Bone breaker !\n");
        std::fflush(stderr);
        ++boneBreakers;
        playSound(GameSound::Crack);
        break;
    case ImpactReaction::Ouch:
        playSound(GameSound::Ouch);
        break;
    case ImpactReaction::Collide:
        playSound(GameSound::Collide);
        break;
    }
}

} // namespace

void impactHook(dBodyID body1, dBodyID body2, dContact*, int) {
    void* data1 = ragdollDataOf(body1);
    void* data2 = ragdollDataOf(body2);
    const float speed = impactSpeed(body1, body2);
    // The speed filter runs before the pair test, so slow contacts are dropped without looking at
    // their bodies' roles.
    if (speed < s_ImpactMinSpeed)
        return;
    // Bone against bone (of one figure or two) and scene against scene say nothing.
    if ((data1 != nullptr) == (data2 != nullptr))
        return;
    const auto* bone = static_cast<const RagdollController::BodyNfo*>(data1 != nullptr ? data1 : data2);
    // A body record without a bone node cannot be named, so it makes no reaction.
    if (bone->node == nullptr)
        return;

    const auto now = static_cast<std::int64_t>(Quarn::CppHelpers::milliseconds());
    Character* figure = ownerOf(bone->controller);
    // Each figure reacts to one landing only: impactDone blocks later ones, and lastImpactTime
    // also keeps contacts within s_ImpactQuietMs quiet.
    if (figure == nullptr || now - figure->lastImpactTime <= s_ImpactQuietMs || figure->impactDone)
        return;
    react(impactReaction(bone->node->data().name.c_str(), speed));
    figure->lastImpactTime = now;
    figure->impactDone = true;
}

void screamRule(std::int64_t now) {
    if (figures.size() < 2)
        return;
    // The newest figure is the one being run, so the second newest is the one last thrown.
    Character& flying = *figures[figures.size() - 2];
    if (flying.figureState != Character::s_Ragdoll)
        return;
    ragdollOf(flying);
    // now - throwTime times 0.005 exceeds 1 only after 200 ms, so a scream waits that long after
    // the throw.
    if (static_cast<double>(now - throwTime) * 0.005 <= 1.0)
        return;
    // No scream within s_ScreamPauseMs of the last, after the figure has landed, or twice for the
    // same figure.
    if (now - lastArghTime <= s_ScreamPauseMs || flying.impactDone || &flying == lastArghFigure)
        return;
    playSound(GameSound::Argh);
    lastArghTime = now;
    lastArghFigure = &flying;
}
