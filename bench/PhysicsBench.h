#pragma once

/// The time of one physicsStep(0.0225), in milliseconds.
struct StepTimes {
    double mean = 0;
    double median = 0;
    double worst = 0;
};

/// Where the processor time of one iteration goes, in ms per iteration.
struct IterationSplit {
    double totalMs = 0;     ///< the whole iteration
    double collisionMs = 0; ///< the collision pass
    double solverMs = 0;    ///< the quick-step solver
    double gameMs = 0;      ///< the rest: the loop, the push, the rest checks
};

/// The physics figures of the heaviest scene: the largest layout with three ragdolls.
struct PhysicsFigures {
    StepTimes falling;           ///< while the boxes and ragdolls fall (first 150 steps)
    StepTimes resting;           ///< once everything has come to rest
    IterationSplit split;        ///< ten seconds of the thread's work stepped back to back
    IterationSplit busiest;      ///< the same over its busiest second
    IterationSplit plainSplit;   ///< split, with far resting geometries kept in every collision pass
    bool sameResults = false;    ///< whether both ways of stepping left the world in the same state
    IterationSplit threadStep;   ///< the thread's CPU per step while paced (gameMs: all but the steps)
    double pacedCpuPercent = 0;  ///< split.totalMs at 500 iterations a second
    double meanRate = 0;         ///< physics thread iterations per second
    double lowestRate = 0;       ///< in the slowest one-second window
    double threadCpuPercent = 0; ///< process CPU time over wall time while the thread ran
    double busyCpuPercent = 0;   ///< the same for a thread that busy-waits for its pace
    double load = 0;             ///< one-minute load average while measuring
};

/// Measures and prints the physics figures; the thread runs for threadSeconds of real time
/// (at least 2). Needs the baked character under data/ for the ragdolls.
PhysicsFigures measurePhysics(double threadSeconds);

/// Steps `iterations` iterations of the heaviest scene back to back, as at 500 iterations a
/// second, and prints their CPU time: the piece to run under a profiler
/// (valgrind --tool=callgrind bench/tumblewreck_bench --physics-only 1000). With sitOut false,
/// far resting geometries stay in every collision pass, as before they sat it out.
double profilePhysics(int iterations, bool sitOut = true);
