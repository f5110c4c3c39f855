#include "game/Scene.h"

#include "ODEHelpers/BoxBody.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "System/Fatal.h"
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

constexpr float s_SupportEdge = 0.3f;
constexpr float s_CrateEdge = 0.5f;
constexpr float s_BeamEdge = 0.2f;
constexpr float s_SupportDensity = 2.0f;
constexpr float s_CrateDensity = 0.02f;
constexpr float s_PillarDensity = 0.08f;
constexpr float s_BeamDensity = 0.02f;

float randomAngle() {
    return 10.0f * static_cast<float>(dRandReal()) - 5.0f;
}

void throwIfFull(std::int32_t needed) {
    if (crateCount + needed > s_MaxCrates)
        throw Quarn::Errors::Fatal("Too many boxes in scene");
}

void addBox(const BoxSpec& spec) {
    // Supports are marked so that the renderer draws them as concrete.
    const Quarn::ODEHelpers::PhysicsObject box =
        Quarn::ODEHelpers::makeBoxBody(spec.size, spec.density, spec.centre, spec.angle,
                                       spec.kind == CrateSupport ? s_SupportBodyMarker : nullptr);
    crateGeoms[crateCount] = box.geom;
    crateBodies[crateCount] = box.body;
    crateKinds[crateCount] = spec.kind;
    ++crateCount;
}

void tower(int n, float x, float y, float h) {
    addTower(n, Vector2f(x, y), h);
}
void gate(float x, float y, float w, float h) {
    addGate(Vector2f(x, y), w, h);
}
void pillar(float x, float y, float h) {
    addPillar(Vector2f(x, y), h);
}

void buildDefaultLayout() {
    const float spots[][2] = {{0, 3}, {1, 4}, {-1, 4}, {-2, 5}, {0, 5}, {2, 5}};
    for (const auto& s : spots)
        tower(6, s[0], s[1], 1);
}

void buildLayout1() {
    const float spots[][2] = {{-2, 3}, {-2, 4}, {-2, 5}, {2, 3}, {2, 4}, {2, 5}};
    for (const auto& s : spots)
        tower(6, s[0], s[1], 1.5f);
}

void buildLayout2() {
    pillar(-2, 5, 6);
    pillar(-1, 4, 5);
    pillar(0, 5, 6);
    pillar(0, 3, 4);
    pillar(1, 4, 5);
    pillar(2, 5, 6);
}

void buildLayout3() {
    const float spots[][2] = {{-2, 3}, {2, 3}, {-2, 5}, {-1, 5}, {1, 5}, {2, 5}};
    for (const auto& s : spots)
        tower(6, s[0], s[1], 1);
}

void buildLayout4() {
    gate(-3, 2, 6, 3);
    gate(-3, 3, 6, 3);
    gate(-3, 4, 6, 3);
}

void buildLayout5() {
    // A wedge of pillars, tallest in the middle front.
    const float spots[][3] = {{-4, 6, 3}, {-3, 5, 4}, {-2, 4, 5}, {-1, 3, 6}, {0, 2, 7},
                              {1, 3, 6},  {2, 4, 5},  {3, 5, 4},  {4, 6, 3}};
    for (const auto& s : spots)
        pillar(s[0], s[1], s[2]);
}

void buildLayout6() {
    tower(6, -1, 7, 1);
    tower(6, 1, 7, 1);
    tower(5, -2, 6, 1);
    tower(5, 2, 6, 1);
    pillar(-3, 5, 5);
    pillar(3, 5, 5);
}

void buildLayout7() {
    const float spots[][3] = {{2, -4, 6}, {3, -3, 5}, {4, -2, 4}, {5, -1, 3}, {6, 0, 2},
                              {5, 1, 3},  {4, 2, 4},  {3, 3, 5},  {2, 4, 6}};
    for (const auto& s : spots)
        tower(static_cast<int>(s[0]), s[1], s[2], 1);
}

void buildLayout8() {
    tower(6, -2, 3, 1);
    tower(6, -2, 4, 2);
    tower(6, -2, 5, 3);
    tower(6, 2, 3, 1);
    tower(6, 2, 4, 2);
    tower(6, 2, 5, 3);
}

void buildLayout9() {
    tower(2, -2, 3, 4);
    tower(2, -3, 4, 3.5f);
    tower(2, -1, 5, 3);
    tower(2, 2, 3, 2.5f);
    tower(2, 1, 2, 4);
    tower(2, 3, 5, 3.2f);
}

void buildLayout10() {
    // Each tower stands between the legs of the gate in front of it, half a unit taller.
    gate(-1, 2, 2, 2);
    tower(3, 0, 2.5f, 2.5f);
    gate(-1, 3, 2, 3);
    tower(3, 0, 3.5f, 3.5f);
    gate(-1, 4, 2, 4);
    tower(3, 0, 4.5f, 4.5f);
}

void buildLayout(int layout) {
    switch (layout) {
    case 1:
        buildLayout1();
        break;
    case 2:
        buildLayout2();
        break;
    case 3:
        buildLayout3();
        break;
    case 4:
        buildLayout4();
        break;
    case 5:
        buildLayout5();
        break;
    case 6:
        buildLayout6();
        break;
    case 7:
        buildLayout7();
        break;
    case 8:
        buildLayout8();
        break;
    case 9:
        buildLayout9();
        break;
    case 10:
        buildLayout10();
        break;
    default:
        buildDefaultLayout();
        break;
    }
}

} // namespace

void addTower(int n, const Vector2f& at, float h) {
    for (int i = 0; i <= n; ++i) {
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

void buildCodedLayout(int layout) {
    buildLayout(layout);
}

void buildLevel() {
    const int layout = levelCounter;
    buildLayout(layout);
    levelCounter = layout + 1;
    if (levelCounter == 11)
        levelCounter = 0;
    gameState = GamePlaying;
    guysThrown = 0;
    boneBreakers = 0;
}

void clearScene() {
    for (std::int32_t i = 0; i < crateCount; ++i) {
        Quarn::ODEHelpers::PhysicsObject box{crateGeoms[i], crateBodies[i]};
        Quarn::ODEHelpers::physicsDestroy(box);
    }
    crateCount = 0;
    releaseFigures();
}

bool isSupportBox(std::int32_t index) {
    dBodyID body = crateBodies[static_cast<std::size_t>(index)];
    return body != nullptr && dBodyGetData(body) == s_SupportBodyMarker;
}
