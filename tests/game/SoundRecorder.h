#pragma once

#include "game/Sounds.h"

#include <string>
#include <vector>

namespace QuarnTest {

/// Installs a sound player that notes which of the game's effects was started, for the
/// lifetime of the object. The effects are loaded as tiny distinct WAV images so that each
/// played buffer can be told apart.
class SoundRecorder {
public:
    SoundRecorder();
    ~SoundRecorder();
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    /// The effects started since construction or the last clear(), in order.
    const std::vector<GameSound>& played() const;
    void clear();
};

} // namespace QuarnTest
