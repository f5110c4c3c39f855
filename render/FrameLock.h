#pragma once

#include "game/WorldMutex.h"

#include <mutex>

/// worldMutex held for one frame: renderFrame takes it and hands it on to drawOverlay, which
/// releases it at the end of the frame. Should an error end the frame early, the lock is
/// released as the error leaves the scope that holds it.
using FrameLock = std::unique_lock<WorldMutex>;
