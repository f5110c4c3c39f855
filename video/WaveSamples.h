#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarn {
namespace Video {

/// The samples of one sound effect, read from its WAV image (8- or 16-bit PCM, one or two
/// channels, any rate) and made mono at the sound track's rate, ready to be laid into it.
class WaveSamples {
public:
    WaveSamples() = default;

    /// Reads the WAV image of size bytes at data and converts it to mono 16-bit samples at
    /// `rate` per second. A damaged or unsupported image throws Fatal "NAME: what is wrong".
    static WaveSamples fromImage(const std::string& name, const std::uint8_t* data, std::size_t size,
                                 int rate);
    /// Samples made by hand (tests), already at the track's rate.
    explicit WaveSamples(std::vector<std::int16_t> samples) : m_Samples(std::move(samples)) {}

    const std::vector<std::int16_t>& samples() const { return m_Samples; }

private:
    std::vector<std::int16_t> m_Samples;
};

} // namespace Video
} // namespace Quarn
