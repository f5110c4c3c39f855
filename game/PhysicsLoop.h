#pragma once

#include <cstdint>

class Character;

/// Physics iterations per second, measured by the loop over windows of about one second.
extern float stepsPerSecond;

/// The state and the work of one physics-thread iteration, apart from the thread itself so
/// that its timing can be driven by hand. Iterations come at least 2 ms apart; each one
/// catches the world up with real time in sub-steps of at most 5 ms, advancing the world
/// 0.0045 units per real millisecond, and measures the iteration rate into stepsPerSecond.
class PhysicsLoop {
public:
    /// The world step the loop drives (physicsStep in the game).
    using StepFunction = void (*)(float dt);

    /// Shortest real time between two iterations (ms).
    static constexpr std::int64_t s_PaceMs = 2;
    /// Longest sub-step of real time (ms).
    static constexpr float s_MaxSubStepMs = 5.0f;
    /// World time per real millisecond.
    static constexpr float s_WorldUnitsPerMs = 0.0045f;

    /// Real time between two checks whether a ragdoll has come to rest (ms).
    static constexpr float s_RestCheckMs = 500.0f;
    /// A ragdoll none of whose box points moved further than this between two checks is put
    /// to rest as a whole. Over the 2.25 world time units of a check that is a drift below
    /// 0.009 units per time unit: slower than the 0.01 at which the world rests single bodies.
    static constexpr float s_RestTolerance = 0.02f;

    /// Starts the clocks at now (ms).
    PhysicsLoop(std::int64_t now, StepFunction step);

    /// Milliseconds still to wait at time now before the next iteration is due (0 if due).
    std::int64_t msUntilDue(std::int64_t now) const;

    /// One iteration at time now, with worldMutex held: rate measurement, then sub-steps
    /// with the push of a fresh throw, until the world has caught up with now.
    void iterate(std::int64_t now);

private:
    void measureRate(std::int64_t now);
    void restStillRagdolls(float steppedMs);

    StepFunction m_Step;
    std::int64_t m_LastStep;
    std::int64_t m_RateStart;
    std::uint32_t m_Iterations = 0;
    float m_SinceRestCheck = 0;
};

/// The strength of the throw push, between 0 and 1: a half sine over the first 200 ms of
/// game time after the throw, peaking at 100 ms. elapsedMs is the sub-step time already
/// stepped in this iteration, sinceThrowMs the time from the throw to the iteration.
float throwPushFactor(float elapsedMs, std::int64_t sinceThrowMs);

/// Adds the push of the latest throw, scaled by strength (0..1], to the thrown figure's
/// ragdoll: the force throwVector, turned into the figure's frame, at the centre of every
/// bone box but the first, waking what rests. Nothing for a figure that is not a ragdoll.
/// Called by the loop at every sub-step of the push's 200 ms.
void pushThrownFigure(Character& figure, float strength);
