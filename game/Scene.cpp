/*
 * Builds the crate scenes. Each builder makes ODE box bodies through makeBoxBody and records each
 * box's geom, body and kind at index crateCount of the shared scene tables; clearScene destroys
 * those boxes and empties the tables. A level comes from a level file, either the chosen custom
 * one or the built-in layout picked by levelCounter, and is built through buildLayoutFrom.
 */
#include "game/Scene.h"

#include "ODEHelpers/BoxBody.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "System/Fatal.h"
#include "game/BuiltInLevels.h"
#include "game/CustomLevels.h"
#include "game/GameState.h"
#include "game/LevelFile.h"

#include <ode/ode.h>

using Quarn::Math::Vector2f;
using Quarn::Math::Vector3f;

namespace {

struct BoxSpec {
    CrateKind kind;
    Vector3f size;
    Vector3f centre;
    float angle;
    float density;
};

// Supports are a hundred times as dense as crates and beams (2.0 against 0.02), and pillars four
// times.
constexpr float s_SupportEdge = 0.3f;
constexpr float s_CrateEdge = 0.5f;
constexpr float s_BeamEdge = 0.2f;
constexpr float s_SupportDensity = 2.0f;
constexpr float s_CrateDensity = 0.02f;
constexpr float s_PillarDensity = 0.08f;
constexpr float s_BeamDensity = 0.02f;

float randomAngle() {
    // Spreads dRandReal's 0..1 over -5 to 5: 0.75 gives 2.5.
    return 10.0f * static_cast<float>(dRandReal()) - 5.0f;
}

void throwIfFull(std::int32_t needed) {
    // Checked before a box is made, so the tables are never written past s_MaxCrates.
    if (crateCount + needed > s_MaxCrates)
        throw Quarn::Errors::Fatal("Too many boxes in scene");
}

void addBox(const BoxSpec& spec) {
    // Supports are marked so that the renderer draws them as concrete.
    const Quarn::ODEHelpers::PhysicsObject box =
        Quarn::ODEHelpers::makeBoxBody(spec.size, spec.density, spec.centre, spec.angle,
                                       spec.kind == CrateSupport ? s_SupportBodyMarker : nullptr);
    // The slot written is crateCount, so every builder must call throwIfFull or test the count
    // before addBox.
    crateGeoms[crateCount] = box.geom;
    crateBodies[crateCount] = box.body;
    crateKinds[crateCount] = spec.kind;
    ++crateCount;
}

} // namespace

void addTower(int n, const Vector2f& at, float h) {
    // Box 0 is the support and crates i = 1..n sit above it, centred at h + 0.1 + 0.5 i: with h =
    // 1, crate 1 is at 1.6 and crate 2 at 2.1, one crate edge apart.
    for (int i = 0; i <= n; ++i) {
        // Checked box by box, so a tower that runs out of room keeps the boxes it already added
        // when it throws.
        throwIfFull(1);
        if (i == 0)
            addBox({CrateSupport, Vector3f(s_SupportEdge, s_SupportEdge, h), Vector3f(at.x(), at.y(), h / 2),
                    0, s_SupportDensity});
        else
            addBox({CrateCrate, Vector3f(s_CrateEdge, s_CrateEdge, s_CrateEdge),
                    Vector3f(at.x(), at.y(), h + 0.1f + 0.5f * static_cast<float>(i)), randomAngle(),
                    s_CrateDensity});
    }
}

void addGate(const Vector2f& at, float w, float h) {
    // Checked for all three boxes at once: a gate never overruns the tables.
    throwIfFull(3);
    for (int i = 0; i < 2; ++i)
        addBox({CrateSupport, Vector3f(s_SupportEdge, s_SupportEdge, h),
                Vector3f(at.x() + static_cast<float>(i) * w, at.y(), h / 2), 0, s_SupportDensity});
    // The beam is centred midway between the legs and 0.25 above their tops: with h = 2 its centre
    // is at 2.25 and its bottom at 2.15.
    addBox({CrateBeam, Vector3f(w, s_BeamEdge, s_BeamEdge), Vector3f(at.x() + w / 2, at.y(), h + 0.25f), 0,
            s_BeamDensity});
}

void addPillar(const Vector2f& at, float h) {
    if (crateCount >= s_MaxCrates)
        return;
    addBox({CratePillar, Vector3f(s_CrateEdge, s_CrateEdge, h), Vector3f(at.x(), at.y(), h / 2),
            randomAngle(), s_PillarDensity});
}

void buildLayoutFrom(const LevelFile& level) {
    for (const BuilderCall& call : level.calls()) {
        const Vector2f at(call.x, call.y);
        switch (call.builder) {
        case BuilderCall::Tower:
            addTower(call.crates, at, call.height);
            break;
        case BuilderCall::Gate:
            addGate(at, call.width, call.height);
            break;
        case BuilderCall::Pillar:
            addPillar(at, call.height);
            break;
        }
    }
}

void buildLevel() {
    if (playingCustomLevel()) {
        // Outside the cycle: levelCounter keeps the built-in level that comes next.
        buildLayoutFrom(currentCustomLevel().file);
    } else {
        // Traced: building layout 10 makes levelCounter 11, which wraps to 0, so the built-in
        // layouts run 0 to 10 in turn.
        const int layout = levelCounter;
        buildLayoutFrom(BuiltInLevels::layout(layout));
        levelCounter = layout + 1;
        if (levelCounter == 11)
            levelCounter = 0;
    }
    gameState = GamePlaying;
    guysThrown = 0;
    boneBreakers = 0;
    ++levelsStarted;
}

void clearScene() {
    for (std::int32_t i = 0; i < crateCount; ++i) {
        // Rebuilds the geom and body pair that makeBoxBody returned, as physicsDestroy takes it.
        Quarn::ODEHelpers::PhysicsObject box{crateGeoms[i], crateBodies[i]};
        Quarn::ODEHelpers::physicsDestroy(box);
    }
    crateCount = 0;
    releaseFigures();
}

bool isSupportBox(std::int32_t index) {
    dBodyID body = crateBodies[static_cast<std::size_t>(index)];
    // A null body reads as no support rather than being passed to ODE.
    return body != nullptr && dBodyGetData(body) == s_SupportBodyMarker;
}
