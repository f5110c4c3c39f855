#pragma once

#include "game/WorldMutex.h"

#include <atomic>
#include <cstdint>

/// The one lock around the world, the scene boxes, the figures and the game counters.
extern WorldMutex worldMutex;
/// Set once at shutdown; the physics thread ends at its next iteration.
extern std::atomic<bool> stopPhysics;

/// The physics thread: paces itself to at most one iteration every 2 ms, waiting outside the
/// lock, and runs each iteration under worldMutex. Returns 0 after a stop, -1 after a Fatal
/// (whose text goes to standard error). The parameter is ignored.
int physicsThreadMain(void* unused);

/// Starts physicsThreadMain on a thread of its own (stopPhysics is cleared first); one
/// thread at a time (assertion).
void startPhysicsThread();

/// Sets stopPhysics and waits for the thread, reporting on standard error when it has not
/// ended within timeoutMs. Returns only once the thread has ended, so that the world can be
/// torn down safely; returns the thread's exit code (0 if no thread was running).
int stopPhysicsThread(std::int64_t timeoutMs = 1000);
