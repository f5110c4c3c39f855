#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quarn {
namespace Bake {

/// A mono sound as float samples in [-1, 1].
struct Wave {
    int sampleRate = 22050;
    std::vector<float> samples;

    /// Length in seconds.
    double seconds() const { return double(samples.size()) / sampleRate; }
};

/// The bytes of a canonical 16-bit PCM mono WAV file ("RIFF", "fmt ", "data"), samples
/// clamped to [-1, 1] and rounded.
std::vector<std::uint8_t> encodeWav(const Wave& wave);

/// Scales the wave so that its largest magnitude becomes `peak`.
void normalise(Wave& wave, float peak);

/// A two-pole filter (bandpass, lowpass or highpass) whose frequency may change every sample.
class Biquad {
public:
    enum Kind { Bandpass, Lowpass, Highpass };
    Biquad(Kind kind, int sampleRate) : m_Kind(kind), m_Rate(sampleRate) {}
    /// Sets the centre or corner frequency (Hz) and the quality.
    void tune(float frequency, float q);
    /// Filters one sample.
    float process(float x);

private:
    Kind m_Kind;
    int m_Rate;
    float m_B0 = 0, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
    float m_X1 = 0, m_X2 = 0, m_Y1 = 0, m_Y2 = 0;
};

} // namespace Bake
} // namespace Quarn
