/*
 * Drives the game core without a window, and inspects the physics world it leaves. HeadlessGame
 * sets up the global game state and the world, and runs the same animate and frame steps the
 * window does, at the camera's home view. The free functions read that same global state:
 * worldBodies gathers every ODE body, which poseHash fingerprints and checkWorld checks for broken
 * physics and stray geometries. The checks stop at the first fault and return its description.
 * Memory figures come from the process's /proc files.
 */
#include "tools/headless/HeadlessGame.h"

#include "Mesh/AnimatedMesh.h"
#include "Mesh/RagdollController.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "game/Aim.h"
#include "game/Character.h"
#include "game/Figures.h"
#include "game/GameCore.h"
#include "game/GameState.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

using Quarn::Mesh::RagdollController;

namespace Headless {

namespace {

const char* const s_CharacterFile = "data/characters/male.animesh";

/// Where the harness writes the level-complete lines: nowhere, unless that cannot be opened.
std::FILE* quietLog() {
    // Opened once on first use and kept for the life of the process.
    static std::FILE* s_Quiet = std::fopen("/dev/null", "w");
    return s_Quiet != nullptr ? s_Quiet : stderr;
}

// Index of the first figure that should still have a simulated ragdoll: every figure before it is
// older than the last s_LiveFigures. With 5 figures and s_LiveFigures at 3 this is 2; with fewer
// figures it is 0.
std::size_t firstLiveFigure() {
    return figures.size() > s_LiveFigures ? figures.size() - s_LiveFigures : 0;
}

// 64-bit FNV-1a: each byte is XORed in and then multiplied by the FNV prime, starting from the FNV
// offset basis.
class Fnv1a {
public:
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            m_Hash ^= bytes[i];
            m_Hash *= 1099511628211ull;
        }
    }
    // Hashes the value's raw bytes, so floats count by bit pattern: 0.0 and -0.0 give different
    // hashes.
    template <typename T_Value> void add(const T_Value& value) { add(&value, sizeof value); }
    std::uint64_t value() const { return m_Hash; }

private:
    std::uint64_t m_Hash = 14695981039346656037ull;
};

bool finite(const dReal* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

/// Which body: a scene box by kind, or the frame a ragdoll body drives.
std::string nameOf(dBodyID body) {
    // Scene boxes are matched by their body handle first; figure bodies are found by the record in
    // the body's user data.
    for (std::int32_t i = 0; i < crateCount; ++i)
        if (crateBodies[i] == body)
            return "scene box " + std::to_string(i) + " of kind " + std::to_string(crateKinds[i]);
    for (std::size_t f = 0; f < figures.size(); ++f) {
        RagdollController* ragdoll = figures[f]->ragdoll();
        // Bodies without user data are skipped before the cast below.
        if (ragdoll == nullptr || dBodyGetData(body) == nullptr)
            continue;
        const auto* record = static_cast<const RagdollController::BodyNfo*>(dBodyGetData(body));
        if (record->controller == ragdoll)
            return "figure " + std::to_string(f) + " body of " +
                   (record->node != nullptr ? record->node->data().name : std::string("a connector"));
    }
    return "unknown body";
}

std::string describe(const char* fault, dBodyID body) {
    const dReal* p = dBodyGetPosition(body);
    const dReal* v = dBodyGetLinearVel(body);
    char text[512];
    // snprintf truncates the text at 511 characters rather than overflowing the buffer.
    std::snprintf(text, sizeof text, "%s: %s at (%g, %g, %g) moving (%g, %g, %g)", fault,
                  nameOf(body).c_str(), double(p[0]), double(p[1]), double(p[2]), double(v[0]), double(v[1]),
                  double(v[2]));
    return text;
}

// Returns the first fault of one body and raises fastest to its speed.
WorldFault checkBody(dBodyID body, const WorldLimits& limits, float& fastest) {
    const dReal* p = dBodyGetPosition(body);
    const dReal* q = dBodyGetQuaternion(body);
    const dReal* v = dBodyGetLinearVel(body);
    const dReal* w = dBodyGetAngularVel(body);
    // Finiteness is tested first, so no speed is computed from NaN or infinite values.
    if (!finite(p, 3) || !finite(q, 4) || !finite(v, 3) || !finite(w, 3))
        return {describe("non-finite pose or velocity", body)};
    const float speed = static_cast<float>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    // fastest is raised before the speed test, so a body that fails still reports its speed.
    fastest = std::max(fastest, speed);
    if (speed > limits.maxSpeed)
        return {describe("body faster than the bound", body)};
    if (p[2] < limits.lowestZ)
        return {describe("body fell through the ground", body)};
    return {};
}

// Walks every figure: ragdolls from the live index onwards must keep all their bodies, each with
// its geometry, and older ones must have none. ragdollGeoms receives the geometries of every
// ragdoll, connectors included, for the space count in checkWorld.
WorldFault checkFigures(int& ragdollGeoms) {
    ragdollGeoms = 0;
    const std::size_t live = firstLiveFigure();
    for (std::size_t i = 0; i < figures.size(); ++i) {
        if (figures[i].isNull())
            return {"a null figure in the list"};
        RagdollController* ragdoll = figures[i]->ragdoll();
        if (ragdoll == nullptr)
            continue;
        const std::size_t bodies = ragdoll->bodies().size();
        if (i >= live && (bodies == 0 || bodies != ragdoll->geoms().size()))
            return {"a live ragdoll lost its bodies"};
        if (i < live && bodies != 0)
            return {"a ragdoll older than the three newest figures is still simulated"};
        ragdollGeoms += static_cast<int>(ragdoll->geoms().size() + ragdoll->connectorGeoms().size());
    }
    return {};
}

} // namespace

HeadlessGame::HeadlessGame() {
    // The game state is reset and the world started before the character mesh is loaded.
    resetGameState();
    startWorld();
    characterMesh = Quarn::Pointer<Quarn::Mesh::AnimatedMesh>(new Quarn::Mesh::AnimatedMesh);
    characterMesh->load(s_CharacterFile);
}

HeadlessGame::~HeadlessGame() {
    // The world is torn down before the character mesh is released.
    stopWorld();
    characterMesh = nullptr;
}

void HeadlessGame::animate(std::int64_t now, float elapsedMs) {
    animateGame(cameraHomeView(), s_Width, s_Height, now, elapsedMs);
}

void HeadlessGame::frame() {
    copyFrame(m_Frame, cameraHomeView(), quietLog());
}

void HeadlessGame::moveCursor(int x, int y) {
    // The cursor is stored as unsigned window pixels.
    mouseX = static_cast<std::uint32_t>(x);
    mouseY = static_cast<std::uint32_t>(y);
}

std::vector<dBodyID> worldBodies() {
    // Scene boxes come first, then each figure's ragdoll bodies and connector bodies, in figure
    // order.
    std::vector<dBodyID> bodies(crateBodies.begin(), crateBodies.begin() + crateCount);
    for (const auto& figure : figures) {
        if (RagdollController* ragdoll = figure->ragdoll()) {
            bodies.insert(bodies.end(), ragdoll->bodies().begin(), ragdoll->bodies().end());
            bodies.insert(bodies.end(), ragdoll->connectorBodies().begin(), ragdoll->connectorBodies().end());
        }
    }
    return bodies;
}

std::uint64_t poseHash() {
    Fnv1a hash;
    for (dBodyID body : worldBodies()) {
        // Positions and orientations are hashed as raw dReal bytes, so a difference in the last
        // bit changes the hash.
        hash.add(dBodyGetPosition(body), 3 * sizeof(dReal));
        hash.add(dBodyGetQuaternion(body), 4 * sizeof(dReal));
    }
    for (const auto& figure : figures) {
        hash.add(figure->position.x());
        hash.add(figure->position.y());
        hash.add(figure->position.z());
        hash.add(figure->yaw);
        hash.add(figure->figureState);
    }
    return hash.value();
}

// Checks in a fixed order and returns the first fault: every body, then the box count, then the
// figures, then the number of geometries in the space.
WorldFault checkWorld(const WorldLimits& limits, float& fastest) {
    for (dBodyID body : worldBodies()) {
        WorldFault fault = checkBody(body, limits, fastest);
        if (fault.found())
            return fault;
    }
    if (limits.expectedBoxes >= 0 && crateCount != limits.expectedBoxes)
        return {"scene has " + std::to_string(crateCount) + " boxes, expected " +
                std::to_string(limits.expectedBoxes)};
    int ragdollGeoms = 0;
    WorldFault fault = checkFigures(ragdollGeoms);
    if (fault.found())
        return fault;
    // The 1 is the ground; for example 4 boxes and 20 ragdoll geometries expect 25 in the space.
    const int expectedGeoms = 1 + crateCount + ragdollGeoms;
    const int geoms = dSpaceGetNumGeoms(Quarn::ODEHelpers::physicsSpace());
    if (geoms != expectedGeoms)
        return {"space holds " + std::to_string(geoms) + " geometries, expected " +
                std::to_string(expectedGeoms)};
    return {};
}

long residentKb() {
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    // The second field of statm is the resident size in pages; if the file cannot be read both
    // stay 0.
    statm >> pages >> resident;
    // Pages times the page size in kB, so 4096-byte pages count 4 kB each.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

} // namespace Headless
