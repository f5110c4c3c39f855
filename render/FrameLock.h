#pragma once

#include "game/WorldMutex.h"

#include <mutex>

/// worldMutex held by a frame while it copies what it shows: renderFrame takes it and hands it
/// on to releaseFrame, which lets it go before anything is drawn. Should an error end the frame
/// early, the lock is released as the error leaves the scope that holds it.
using FrameLock = std::unique_lock<WorldMutex>;
