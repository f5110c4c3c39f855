#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

/// Figures of a session of play for the benchmark: the physics iteration rate, the lengths of
/// the sub-steps, and how long each frame holds the world lock and for what. Gathered only
/// when the environment variable TUMBLEWRECK_PLAY_REPORT is set (the game is otherwise
/// untouched) and written to standard error at shutdown as lines "play report: <name> <values>".
/// Physics figures are written by the physics thread and frame figures by the render thread,
/// each under worldMutex.
namespace PlayReport {

/// Whether the figures are gathered in this run.
bool enabled();

/// The physics thread stepped a sub-step of ms milliseconds of real time.
void subStep(float ms);
/// The physics thread began an iteration after waiting waitMs for the lock.
void iteration(double waitMs);
/// The physics loop closed a measuring window with this iteration rate.
void rateWindow(float iterationsPerSecond);

/// What one frame did while it held the lock, in milliseconds.
struct FrameHold {
    double animate = 0; ///< onAnimate: runner check, aim, animation, scream
    double world = 0;   ///< onRender copying what the frame shows of the world
    double overlay = 0; ///< the level-complete test and the overlay's inputs, up to the release
    double cpu = 0;     ///< processor time the render thread used in all three (the rest it waited)
    double drawn = 0;   ///< drawing the frame after the release (not under the lock)
};
/// The render thread finished a frame that held the lock as given.
void frame(const FrameHold& hold);

/// Writes the report lines to out (nothing when not enabled).
void print(std::FILE* out);

/// Milliseconds on the monotonic clock, with sub-millisecond resolution, for the timings above.
double nowMs();
/// Milliseconds from `from` to the moment nowMs gave as `now`.
double millisecondsSince(std::chrono::steady_clock::time_point from, double now);
/// Processor time of the calling thread in milliseconds.
double threadCpuMs();

} // namespace PlayReport
