#include "video/SoundTrack.h"

#include <algorithm>

namespace Quarn {
namespace Video {

SoundTrack::SoundTrack(std::int64_t lengthMs)
    : m_Samples(static_cast<std::size_t>(std::max<std::int64_t>(0, sampleAt(lengthMs))), 0) {}

std::int64_t SoundTrack::sampleAt(std::int64_t ms) {
    return ms * s_SampleRate / 1000;
}

void SoundTrack::play(const WaveSamples& sound, std::int64_t startMs) {
    const std::int64_t start = std::max(sampleAt(std::max<std::int64_t>(0, startMs)), m_LastStart);
    const std::int64_t length = static_cast<std::int64_t>(m_Samples.size());
    if (start >= length)
        return;
    m_LastStart = start;
    // One channel: the sound playing stops here, whether or not the new one lasts as long.
    std::fill(m_Samples.begin() + start, m_Samples.end(), std::int16_t{0});
    const std::vector<std::int16_t>& in = sound.samples();
    const std::int64_t count = std::min<std::int64_t>(static_cast<std::int64_t>(in.size()), length - start);
    std::copy(in.begin(), in.begin() + count, m_Samples.begin() + start);
}

} // namespace Video
} // namespace Quarn
