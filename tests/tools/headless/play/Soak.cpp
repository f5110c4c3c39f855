// Soak: many seeded throws across all eleven layouts, simulated headless at full speed with
// the game's own functions, the world checked after every physics step.
//
// Usage: soak [throws=200] [seed=1] [all]
// Prints the figures of the run; exits 1 at the first fault (named), 0 when everything held.
// With "all" a fault is counted and named, the scene cleared and the next level built, so that
// a long run shows how often faults come; it still exits 1 if there was any.

#include "tools/headless/HeadlessGame.h"

#include "Memory/LeakProbe.h"
#include "Mesh/RagdollController.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "System/Fatal.h"
#include "game/Aim.h"
#include "game/Character.h"
#include "game/Figures.h"
#include "game/GameState.h"
#include "game/Keys.h"
#include "game/PhysicsLoop.h"
#include "game/Scene.h"
#include "support/TestClock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using Headless::HeadlessGame;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of bytes allocated and not yet freed (GCC ships no header that
// declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

/// Frames of 15 ms, each caught up by three physics iterations of 5 ms: the longest sub-step
/// the loop ever takes, so the world is stepped at its least stable and fastest.
constexpr int s_FrameMs = 15;
constexpr int s_IterationMs = 5;
constexpr int s_ThrowsPerLevel = 10;
constexpr float s_Gravity = 0.5f;
/// Highest point anything starts from: the title figure is dropped from 10.
constexpr float s_HighestStart = 10.0f;
/// The throw push lasts 200 ms of real time; in world time that is 0.9 units, over which the
/// half sine averages 2 / pi.
constexpr float s_PushWorldTime = 200 * PhysicsLoop::s_WorldUnitsPerMs;
constexpr float s_PushMean = 0.63661977f;
/// Joints pass momentum along the limbs, so an end box may whip faster than its place on a
/// rigid figure would move: the bound leaves that much room.
constexpr float s_SpeedMargin = 2.0f;
/// Resident memory may move by a few pages with the allocator's pools; a leak of one figure
/// or scene per throw or level grows it by far more over thousands of throws.
constexpr long s_AllowedGrowthKb = 2048;

#if defined(__SANITIZE_ADDRESS__)
/// Under the address sanitizer the resident size mostly counts freed blocks it holds back (a
/// quarantine of 256 MB by default) and grows until that is full, long after 100 throws; the
/// bytes still allocated are what a leak or an ever-growing table adds to.
const char* const s_MemoryMeasure = "heap in use";
long memoryKb() {
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
}
#else
const char* const s_MemoryMeasure = "resident memory";
long memoryKb() {
    return Headless::residentKb();
}
#endif

struct Run {
    Headless::WorldLimits limits;
    float fastest = 0;
    long steps = 0;
    double simulatedMs = 0;
    Headless::WorldFault fault;
};
Run s_Run;

/// The physics step the loop drives: the game's step, then the check of the whole world.
void checkedStep(float dt) {
    Quarn::ODEHelpers::physicsStep(dt);
    ++s_Run.steps;
    s_Run.simulatedMs += dt / PhysicsLoop::s_WorldUnitsPerMs;
    if (!s_Run.fault.found())
        s_Run.fault = Headless::checkWorld(s_Run.limits, s_Run.fastest);
}

/// The speed bound from the real figure in its running pose. One throw pushes every body but
/// the first with at most s_MaxThrowPush at its centre for the push's 200 ms: that moves the
/// ragdoll's centre and, as the pushed centres need not balance about the mass centre, may
/// turn it about the centre: the turn is taken as if all the mass sat at the box centres (the
/// least inertia, so the fastest turn) and every body were pushed at the ragdoll's reach from
/// the centre. To that comes a free fall from the highest start.
float speedBound() {
    spawnFigure();
    figures.back()->goLimp();
    const auto& bodies = ragdollOf(*figures.back()).bodies();
    double mass = 0, centre[3] = {0, 0, 0};
    for (dBodyID body : bodies) {
        dMass m;
        dBodyGetMass(body, &m);
        mass += m.mass;
        for (int k = 0; k < 3; ++k)
            centre[k] += m.mass * dBodyGetPosition(body)[k];
    }
    double inertia = 0, reach = 0;
    for (dBodyID body : bodies) {
        dMass m;
        dBodyGetMass(body, &m);
        double d2 = 0;
        for (int k = 0; k < 3; ++k) {
            const double d = dBodyGetPosition(body)[k] - centre[k] / mass;
            d2 += d * d;
        }
        inertia += m.mass * d2;
        reach = std::max(reach, std::sqrt(d2));
    }
    const double impulse =
        static_cast<double>(bodies.size() - 1) * s_MaxThrowPush * s_PushWorldTime * s_PushMean;
    const double push = impulse / mass;
    const double turn = impulse * reach / inertia * reach;
    const double fall = std::sqrt(2.0 * s_Gravity * s_HighestStart);
    std::printf("ragdoll: %zu bodies, mass %.4f, reach %.3f; from one push the centre moves at %.3f and the "
                "turn adds %.3f; the fall %.3f\n",
                bodies.size(), mass, reach, push, turn, fall);
    clearScene();
    return static_cast<float>(s_SpeedMargin * (push + turn + fall));
}

class Soak {
public:
    Soak(int throws, unsigned seed, bool countFaults) : m_Throws(throws), m_CountFaults(countFaults) {
        std::srand(seed);
        dRandSetSeed(seed);
    }

    int run();

private:
    void frame();
    void frames(int ms);
    void nextLevel();
    bool failed() const { return s_Run.fault.found(); }
    void sampleMemory();
    void recordFault();

    QuarnTest::TestClock m_Clock;
    PhysicsLoop* m_Loop = nullptr;
    HeadlessGame* m_Game = nullptr;
    int m_Throws;
    bool m_CountFaults;
    int m_Thrown = 0;
    int m_Faults = 0;
    int m_Levels = 0;
    int m_Completed = 0;
    int m_Drops = 0;
    long m_BoneBreakers = 0;
    std::vector<long> m_Memory;
};

void Soak::frame() {
    for (int t = 0; t < s_FrameMs && !failed(); t += s_IterationMs) {
        m_Clock.advance(s_IterationMs);
        m_Loop->iterate(static_cast<std::int64_t>(m_Clock.now()));
    }
    m_Game->animate(static_cast<std::int64_t>(m_Clock.now()), static_cast<float>(s_FrameMs));
    const int before = gameState;
    m_Game->frame();
    if (before == GamePlaying && gameState == GameLevelComplete)
        ++m_Completed;
}

void Soak::frames(int ms) {
    for (int t = 0; t < ms && !failed(); t += s_FrameMs)
        frame();
}

/// The space key where the game takes it (title, level complete); otherwise the same clear
/// and build it makes, so that every layout comes round at the same pace.
void Soak::nextLevel() {
    m_BoneBreakers += boneBreakers;
    levelCounter = m_Levels % 11;
    if (gameState == GameTitle || gameState == GameLevelComplete) {
        handleKey(' ');
    } else {
        clearScene();
        buildLevel();
        spawnFigure();
    }
    ++m_Levels;
    s_Run.limits.expectedBoxes = crateCount;
}

/// Names the fault with its time from the last throw; when counting, starts afresh.
void Soak::recordFault() {
    ++m_Faults;
    std::printf("FAULT at throw %d, step %ld, %lld ms after the throw: %s\n", m_Thrown, s_Run.steps,
                static_cast<long long>(static_cast<std::int64_t>(m_Clock.now()) - throwTime),
                s_Run.fault.what.c_str());
    std::fflush(stdout);
    if (!m_CountFaults)
        return;
    s_Run.fault = Headless::WorldFault();
    nextLevel();
}

void Soak::sampleMemory() {
    m_Memory.push_back(memoryKb());
}

int Soak::run() {
    const auto wallStart = std::chrono::steady_clock::now();
    long growthKb = 0;
    {
        HeadlessGame game;
        m_Game = &game;
        s_Run.limits.maxSpeed = speedBound();
        PhysicsLoop loop(static_cast<std::int64_t>(m_Clock.now()), &checkedStep);
        m_Loop = &loop;
        for (; m_Thrown < m_Throws && !failed(); ++m_Thrown) {
            if (m_Thrown % s_ThrowsPerLevel == 0 || gameState == GameLevelComplete)
                nextLevel();
            if (m_Thrown % 100 == 0)
                sampleMemory();
            // Let the runner come on, aim somewhere in the window and let go.
            frames(250 + std::rand() % 750);
            HeadlessGame::moveCursor(std::rand() % 1024, std::rand() % 768);
            frame();
            throwFigure();
            frames(300 + std::rand() % 500);
            if (std::rand() % 8 == 0) {
                handleKey('c');
                ++m_Drops;
                frames(200);
            }
            if (failed())
                recordFault();
        }
        sampleMemory();
        m_BoneBreakers += boneBreakers;
        m_Game = nullptr;
        m_Loop = nullptr;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    std::printf("throws                     %d (faults: %d)\n", m_Thrown, m_Faults);
    std::printf("levels built / completed   %d / %d (drops with key c: %d, bone breakers: %ld)\n", m_Levels,
                m_Completed, m_Drops, m_BoneBreakers);
    std::printf("physics steps              %ld\n", s_Run.steps);
    std::printf("simulated time             %.1f s (%.1f world units)\n", s_Run.simulatedMs / 1000,
                s_Run.simulatedMs * PhysicsLoop::s_WorldUnitsPerMs);
    std::printf("wall time                  %.1f s (%.1f x real time)\n", wall,
                s_Run.simulatedMs / 1000 / wall);
    std::printf("fastest body               %.3f (bound %.3f)\n", s_Run.fastest, s_Run.limits.maxSpeed);
    // The first samples include the growth of allocator pools and the first ragdolls; the
    // footprint must be flat from the second sample (100 throws, ten levels) on.
    const long settled = m_Memory.size() > 2 ? m_Memory[1] : m_Memory.front();
    growthKb = m_Memory.back() - settled;
    std::printf("%-27sstart %ld kB, after 100 throws %ld kB, end %ld kB (peak resident %ld kB)\n",
                s_MemoryMeasure, m_Memory.front(), settled, m_Memory.back(), Headless::peakResidentKb());
    if (m_Faults > 0)
        return 1;
    if (m_Memory.size() > 2 && growthKb > s_AllowedGrowthKb) {
        std::printf("FAULT: %s grew by %ld kB after the first 100 throws\n", s_MemoryMeasure, growthKb);
        return 1;
    }
    return 0;
}

} // namespace

/// Whether the leak table's exit report is silent (every traced object released).
bool leakTableEmpty() {
    std::FILE* report = std::tmpfile();
    if (report == nullptr)
        return false;
    std::fflush(stderr);
    const int saved = dup(fileno(stderr));
    dup2(fileno(report), fileno(stderr));
    Quarn::Memory::LeakTable::instance().exitReport();
    std::fflush(stderr);
    dup2(saved, fileno(stderr));
    close(saved);
    struct stat written {};
    const bool empty = fstat(fileno(report), &written) == 0 && written.st_size == 0;
    std::fclose(report);
    return empty;
}

int main(int argc, char** argv) {
    const int throws = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
    const bool countFaults = argc > 3 && std::string(argv[3]) == "all";
    try {
        Soak soak(throws, seed, countFaults);
        const int result = soak.run();
        if (!leakTableEmpty()) {
            std::printf("FAULT: traced objects left at the end:\n");
            Quarn::Memory::LeakTable::instance().statusReport();
            return 1;
        }
        std::printf("leak table                 empty\n");
        return result;
    } catch (const Quarn::Errors::Fatal& e) {
        std::printf("FAULT: %s\n", e.message());
        return 1;
    }
}
