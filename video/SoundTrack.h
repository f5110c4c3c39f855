#pragma once

#include "video/WaveSamples.h"

#include <cstdint>
#include <vector>

namespace Quarn {
namespace Video {

/// A clip's sound: mono 16-bit samples at s_SampleRate, as long as the clip, with the game's
/// sounds laid in as the game played them. The game has one channel, so a sound that starts
/// stops the one playing: the track cuts the earlier sound where the next begins.
class SoundTrack {
public:
    /// Samples per second of every track (what Opus encodes natively).
    static constexpr int s_SampleRate = 48000;

    /// A silent track of lengthMs milliseconds.
    explicit SoundTrack(std::int64_t lengthMs);

    /// Starts `sound` at startMs (since the clip's start), cutting whatever plays from then on;
    /// what would run past the track's end is left out, and a sound starting at or after the
    /// end adds nothing. Sounds are played in the order they started: one that starts before
    /// the previous is taken as starting with it.
    void play(const WaveSamples& sound, std::int64_t startMs);

    /// The whole track.
    const std::vector<std::int16_t>& samples() const { return m_Samples; }
    /// The sample at time ms (rounded down), for cutting the track by the clock.
    static std::int64_t sampleAt(std::int64_t ms);

private:
    std::vector<std::int16_t> m_Samples;
    std::int64_t m_LastStart = 0;
};

} // namespace Video
} // namespace Quarn
