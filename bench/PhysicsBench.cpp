// Physics figures for the heaviest scene: the cost of one world step while the crates fall
// and once they rest, ten seconds of the thread's work stepped back to back (split into
// collision pass, solver and the game's work, and once more with every geometry in every
// collision pass, which must leave the world in the same state), and the physics thread's
// rate and CPU use over ten seconds of real time.

#include "PhysicsBench.h"

#include "MachineLoad.h"

#include "Mesh/AnimatedMesh.h"
#include "Mesh/RagdollController.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "System/Clock.h"
#include "game/Character.h"
#include "game/GameCore.h"
#include "game/GameState.h"
#include "game/PhysicsLoop.h"
#include "game/PhysicsThread.h"
#include "game/Scene.h"

#include <ode/ode.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

using namespace Quarn::ODEHelpers;

namespace {

constexpr int s_LargestLayout = 7;
constexpr float s_LongestStep = 0.0225f;

double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

StepTimes stepTimes(int steps) {
    std::vector<double> times;
    for (int i = 0; i < steps; ++i) {
        const double start = seconds(CLOCK_MONOTONIC);
        physicsStep(s_LongestStep);
        times.push_back(1e3 * (seconds(CLOCK_MONOTONIC) - start));
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    return {sum / steps, sorted[sorted.size() / 2], sorted.back()};
}

int enabledBodies() {
    int n = 0;
    for (int i = 0; i < crateCount; ++i)
        n += dBodyIsEnabled(crateBodies[i]) ? 1 : 0;
    for (const auto& f : figures)
        if (const Quarn::Mesh::RagdollController* r = f->ragdoll())
            for (dBodyID b : r->bodies())
                n += dBodyIsEnabled(b) ? 1 : 0;
    return n;
}

constexpr const char* s_Character = "data/characters/male.animesh";
constexpr const char* s_Descriptions = "data/characters/male_animations.txt";
constexpr int s_Ragdolls = 3;

/// Three figures gone limp above the towers, falling into them, and a runner: the most the
/// game ever simulates at once. Needs the baked character (run from the build folder).
int addRagdolls() {
    if (!std::filesystem::exists(s_Character))
        return 0;
    Quarn::Pointer<Quarn::Mesh::AnimatedMesh> mesh(new Quarn::Mesh::AnimatedMesh);
    mesh->load(s_Character);
    // The runners' animation follows the clock: a millisecond passing while they are built
    // would change the poses they go limp in, and with them every figure of the scene.
    Quarn::CppHelpers::setMillisecondsSource([]() -> std::uint64_t { return 1000000; });
    for (int i = 0; i < s_Ragdolls; ++i) {
        figures.push_back(Quarn::Pointer<Character>(new Character(s_Descriptions, mesh)));
        figures.back()->position = Quarn::Math::Vector3f(-2.0f + 2.0f * i, 3.5f, 2.5f);
        figures.back()->update(0);
        figures.back()->goLimp();
    }
    Quarn::CppHelpers::setMillisecondsSource(nullptr);
    figures.push_back(Quarn::Pointer<Character>(new Character(s_Descriptions, mesh)));
    throwTime = -1000000; // no push: they simply fall
    return s_Ragdolls;
}

/// Every body of the scene: the boxes, then each figure's ragdoll bodies and connectors.
std::vector<dBodyID> sceneBodies() {
    std::vector<dBodyID> bodies(crateBodies.begin(), crateBodies.begin() + crateCount);
    for (const auto& f : figures)
        if (const Quarn::Mesh::RagdollController* r = f->ragdoll()) {
            bodies.insert(bodies.end(), r->bodies().begin(), r->bodies().end());
            bodies.insert(bodies.end(), r->connectorBodies().begin(), r->connectorBodies().end());
        }
    return bodies;
}

/// FNV-1a over the exact bits of every body's position, orientation and velocities: two
/// builds or settings that simulate alike give the same value; one bit changed anywhere shows.
std::uint64_t stateHash() {
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](const dReal* values, std::size_t count) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(values);
        for (std::size_t i = 0; i < count * sizeof(dReal); ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    for (dBodyID body : sceneBodies()) {
        add(dBodyGetPosition(body), 3);
        add(dBodyGetQuaternion(body), 4);
        add(dBodyGetLinearVel(body), 3);
        add(dBodyGetAngularVel(body), 3);
    }
    return hash;
}

int ragdollBodies() {
    int n = 0;
    for (const auto& f : figures)
        if (const Quarn::Mesh::RagdollController* r = f->ragdoll())
            n += static_cast<int>(r->bodies().size() + r->connectorBodies().size());
    return n;
}

int startScene() {
    resetGameState();
    startWorld();
    dRandSetSeed(1);
    levelCounter = s_LargestLayout;
    buildLevel();
    return addRagdolls();
}

void endScene() {
    stopWorld();
}

void printStep(const char* what, const StepTimes& f, int steps) {
    std::printf("| %-44s | %8.4f | %8.4f | %8.4f | %6d |\n", what, f.mean, f.median, f.worst, steps);
}

void benchSteps(PhysicsFigures& figures) {
    const int ragdolls = startScene();
    std::printf("Layout shown as level %d: %d boxes; %d ragdolls with %d bodies%s\n\n", levelCounter,
                crateCount, ragdolls, ragdollBodies(), ragdolls ? "" : " (no baked character here)");
    std::printf("| %-44s | %8s | %8s | %8s | %6s |\n", "physicsStep(0.0225)", "mean ms", "median", "worst",
                "steps");
    std::printf(
        "|----------------------------------------------|----------|----------|----------|--------|\n");
    figures.falling = stepTimes(150);
    printStep("boxes and ragdolls falling (first 150 steps)", figures.falling, 150);
    // Settle as the physics thread would, in 5 ms sub-steps with its rest checks.
    PhysicsLoop loop(0, &physicsStep);
    std::int64_t now = 0;
    int settling = 0;
    while (enabledBodies() > 0 && settling < 20000) {
        loop.iterate(now += 5);
        ++settling;
    }
    std::printf("(everything at rest after %d further steps; %d still enabled)\n", settling, enabledBodies());
    figures.resting = stepTimes(2000);
    printStep("everything at rest", figures.resting, 2000);
    endScene();
}

IterationSplit splitOf(const StepProfile& profile, double totalMs, int iterations) {
    IterationSplit split;
    split.totalMs = totalMs / iterations;
    split.collisionMs = profile.collisionMs / iterations;
    split.solverMs = profile.solverMs / iterations;
    split.gameMs = split.totalMs - split.collisionMs - split.solverMs;
    return split;
}

void printSplit(const char* what, const IterationSplit& s) {
    std::printf("| %-44s | %8.4f | %9.4f | %8.4f | %8.4f |\n", what, s.totalMs, s.collisionMs, s.solverMs,
                s.gameMs);
}

/// Ten seconds of the thread's work stepped back to back: the whole, its busiest second and
/// the hash of the world's state at the end.
struct PacedRun {
    IterationSplit split;
    IterationSplit busiest;
    std::uint64_t hash = 0;
};

PacedRun runPacedWork(bool sitOut) {
    startScene();
    sitOutFarStillGeoms(sitOut);
    constexpr int s_Iterations = 5000, s_PerSecond = 500;
    PhysicsLoop loop(0, &physicsStep);
    StepProfile whole, second;
    double wholeMs = 0;
    PacedRun run;
    for (int i = 1; i <= s_Iterations; i += s_PerSecond) {
        second = StepProfile();
        profileSteps(&second);
        const double start = seconds(CLOCK_THREAD_CPUTIME_ID);
        for (int k = i; k < i + s_PerSecond; ++k)
            loop.iterate(2 * k);
        const double ms = 1e3 * (seconds(CLOCK_THREAD_CPUTIME_ID) - start);
        profileSteps(nullptr);
        const IterationSplit split = splitOf(second, ms, s_PerSecond);
        if (split.totalMs > run.busiest.totalMs)
            run.busiest = split;
        wholeMs += ms;
        whole.collisionMs += second.collisionMs;
        whole.solverMs += second.solverMs;
    }
    run.split = splitOf(whole, wholeMs, s_Iterations);
    run.hash = stateHash();
    sitOutFarStillGeoms(true);
    endScene();
    return run;
}

/// The thread's work for ten seconds of play, its iterations run back to back on this thread
/// with a simulated clock: the same steps the thread takes at 500 iterations a second, timed
/// on this thread's CPU clock, so the figure does not depend on what else the machine runs.
/// Each iteration's time is split into the collision pass, the solver and the game's own work.
/// The same work is also run with every geometry in each collision pass, for comparison: the
/// two ways take turns, twice each, and each keeps its quicker run, so that a busy moment of
/// the machine weighs on neither alone.
void benchPacedWork(PhysicsFigures& figures) {
    auto quicker = [](const PacedRun& a, const PacedRun& b) {
        return a.split.totalMs <= b.split.totalMs ? a : b;
    };
    const PacedRun plain1 = runPacedWork(false);
    const PacedRun game1 = runPacedWork(true);
    const PacedRun plain2 = runPacedWork(false);
    const PacedRun game2 = runPacedWork(true);
    const PacedRun plain = quicker(plain1, plain2);
    const PacedRun game = quicker(game1, game2);
    figures.split = game.split;
    figures.busiest = game.busiest;
    figures.plainSplit = plain.split;
    figures.sameResults = plain1.hash == game1.hash && plain2.hash == game1.hash && game2.hash == game1.hash;
    std::printf("\n| %-44s | %8s | %9s | %8s | %8s |\n", "10 s of play stepped back to back, CPU ms",
                "per iter", "collision", "solver", "game");
    std::printf(
        "|----------------------------------------------|----------|-----------|----------|----------|\n");
    printSplit("mean iteration", figures.split);
    printSplit("mean iteration of the busiest second", figures.busiest);
    printSplit("mean, far resting geometries in every pass", figures.plainSplit);
    std::printf(
        "World state after 10 s (four runs): %016llx, with every geometry in every pass %016llx (%s)\n",
        static_cast<unsigned long long>(game.hash), static_cast<unsigned long long>(plain.hash),
        figures.sameResults ? "the same" : "DIFFERENT");
    figures.pacedCpuPercent = 100.0 * figures.split.totalMs * 500 / 1e3;
    std::printf("CPU share at 500 iterations/s: %.2f %%\n", figures.pacedCpuPercent);
}

/// The pacing the game was first written with, for comparison: the thread takes the lock and
/// reads the clock until its 2 ms have passed, holding a whole core.
double busyWaitingCpuPercent(double runSeconds) {
    startScene();
    std::atomic<bool> stop{false};
    double cpu = 0;
    const double wallStart = seconds(CLOCK_MONOTONIC);
    std::thread busy([&] {
        const double cpuStart = seconds(CLOCK_THREAD_CPUTIME_ID);
        auto now = [] { return static_cast<std::int64_t>(Quarn::CppHelpers::milliseconds()); };
        PhysicsLoop loop(now(), &physicsStep);
        while (!stop.load()) {
            std::lock_guard<WorldMutex> lock(worldMutex);
            while (loop.msUntilDue(now()) > 0) {
            }
            loop.iterate(now());
        }
        cpu = seconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
    });
    std::this_thread::sleep_for(std::chrono::duration<double>(runSeconds));
    stop = true;
    busy.join();
    const double wall = seconds(CLOCK_MONOTONIC) - wallStart;
    endScene();
    return 100.0 * cpu / wall;
}

void benchThread(double runSeconds, PhysicsFigures& figures) {
    startScene();
    // The thread's own steps are timed too, to tell its work from its waking and pacing.
    StepProfile threadSteps;
    profileSteps(&threadSteps);
    const double cpuStart = seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wallStart = seconds(CLOCK_MONOTONIC);
    startPhysicsThread();
    std::vector<float> rates;
    for (int s = 0; s < static_cast<int>(runSeconds); ++s) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::lock_guard<WorldMutex> lock(worldMutex);
        rates.push_back(stepsPerSecond);
    }
    stopPhysicsThread();
    const double wall = seconds(CLOCK_MONOTONIC) - wallStart;
    const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    profileSteps(nullptr);
    const double steps = static_cast<double>(std::max(1L, threadSteps.steps));
    figures.threadStep = {1e3 * cpu / steps, threadSteps.collisionMs / steps, threadSteps.solverMs / steps,
                          0};
    figures.threadStep.gameMs =
        figures.threadStep.totalMs - figures.threadStep.collisionMs - figures.threadStep.solverMs;
    // The first sample may predate the first closed measuring window.
    std::vector<float> measured(rates.begin() + 1, rates.end());
    float lowest = *std::min_element(measured.begin(), measured.end());
    float sum = 0;
    for (float r : measured)
        sum += r;
    std::printf("\n| %-44s | %10s |\n", "physics thread, largest layout", "figure");
    std::printf("|----------------------------------------------|------------|\n");
    std::printf("| %-44s | %10.1f |\n", "real time (s)", wall);
    figures.meanRate = sum / measured.size();
    figures.lowestRate = lowest;
    figures.threadCpuPercent = 100.0 * cpu / wall;
    std::printf("| %-44s | %10.1f |\n", "iterations per second, mean (target >= 499)", sum / measured.size());
    std::printf("| %-44s | %10.1f |\n", "iterations per second, lowest 1 s window", lowest);
    std::printf("| %-44s | %9.2f%% |\n", "CPU use of one core (target <= 10 %)", 100.0 * cpu / wall);
    std::printf("| %-44s | %10ld |\n", "steps taken", threadSteps.steps);
    std::printf("| %-44s | %10.4f |\n", "CPU ms per step: all", figures.threadStep.totalMs);
    std::printf("| %-44s | %10.4f |\n", "  collision pass", figures.threadStep.collisionMs);
    std::printf("| %-44s | %10.4f |\n", "  solver", figures.threadStep.solverMs);
    std::printf("| %-44s | %10.4f |\n", "  the rest: pacing, waking, the loop", figures.threadStep.gameMs);
    endScene();
    figures.busyCpuPercent = busyWaitingCpuPercent(runSeconds / 2);
    std::printf("| %-44s | %9.2f%% |\n", "the same, busy-waiting for the pace", figures.busyCpuPercent);
}

} // namespace

PhysicsFigures measurePhysics(double threadSeconds) {
    PhysicsFigures figures;
    figures.load = loadAverage();
    benchSteps(figures);
    benchPacedWork(figures);
    benchThread(std::max(2.0, threadSeconds), figures);
    return figures;
}

double profilePhysics(int iterations, bool sitOut) {
    startScene();
    sitOutFarStillGeoms(sitOut);
    PhysicsLoop loop(0, &physicsStep);
    const double cpuStart = seconds(CLOCK_THREAD_CPUTIME_ID);
    double secondStart = cpuStart;
    for (int i = 1; i <= iterations; ++i) {
        loop.iterate(2 * i);
        if (i % 500 == 0) {
            const double t = seconds(CLOCK_THREAD_CPUTIME_ID);
            std::printf("second %d of play: %.4f ms of CPU per iteration, %d bodies awake\n", i / 500,
                        (t - secondStart) / 500 * 1e3, enabledBodies());
            secondStart = t;
        }
    }
    const double cpu = seconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
    const std::uint64_t hash = stateHash();
    sitOutFarStillGeoms(true);
    endScene();
    std::printf("%d iterations back to back: %.4f ms of CPU each\n", iterations, 1e3 * cpu / iterations);
    std::printf("world state afterwards: %016llx\n", static_cast<unsigned long long>(hash));
    return cpu;
}
