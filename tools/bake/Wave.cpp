/*
 * Writes mono float waves as 16-bit PCM WAV bytes, rescales a wave to a chosen peak, and runs a
 * two-pole filter one sample at a time. encodeWav builds the 44-byte header with small
 * little-endian writers and then appends each sample. A Biquad keeps its coefficients from the
 * last tune() and its last two inputs and outputs, so tune() may be called between process() calls
 * to sweep the frequency.
 */
#include "tools/bake/Wave.h"

#include <algorithm>
#include <cmath>

namespace Quarn {
namespace Bake {

namespace {

// Appends v as four bytes, least significant first, as the WAV format's little-endian fields need.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Copies exactly four characters, so each tag must be at least four long; "fmt " keeps its
// trailing space.
void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

std::vector<std::uint8_t> encodeWav(const Wave& wave) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(wave.samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
    // sample bytes.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, static_cast<std::uint32_t>(wave.sampleRate));
    // Byte rate and then block align: one channel of two bytes per sample, so 22050 Hz gives 44100
    // bytes per second.
    put32(out, static_cast<std::uint32_t>(wave.sampleRate) * 2);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (float s : wave.samples) {
        float c = std::max(-1.0f, std::min(1.0f, s));
        // Clamping first keeps the product within int16; for example 0.5 becomes 16383.5, which
        // lround makes 16384.
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
    }
    return out;
}

void normalise(Wave& wave, float peak) {
    float largest = 0.0f;
    for (float s : wave.samples)
        largest = std::max(largest, std::fabs(s));
    // A silent or empty wave has no largest magnitude to divide by and is left as it is.
    if (largest <= 0.0f)
        return;
    for (float& s : wave.samples)
        s *= peak / largest;
}

void Biquad::tune(float frequency, float q) {
    const float pi = 3.14159265f;
    // Frequencies above 0.45 of the rate are pulled back below the Nyquist limit; at 22050 Hz the
    // cap is 9922.5 Hz.
    float f = std::min(frequency, 0.45f * m_Rate);
    float w = 2.0f * pi * f / m_Rate;
    float alpha = std::sin(w) / (2.0f * q), cw = std::cos(w);
    float a0 = 1.0f + alpha;
    switch (m_Kind) {
    case Bandpass:
        m_B0 = alpha;
        m_B1 = 0.0f;
        m_B2 = -alpha;
        break;
    case Lowpass:
        m_B0 = (1.0f - cw) / 2.0f;
        m_B1 = 1.0f - cw;
        m_B2 = m_B0;
        break;
    case Highpass:
        m_B0 = (1.0f + cw) / 2.0f;
        m_B1 = -(1.0f + cw);
        m_B2 = m_B0;
        break;
    }
    // Every coefficient is divided by a0, so process() can treat the output's own coefficient as
    // 1.
    m_B0 /= a0;
    m_B1 /= a0;
    m_B2 /= a0;
    m_A1 = -2.0f * cw / a0;
    m_A2 = (1.0f - alpha) / a0;
}

float Biquad::process(float x) {
    // Direct form: the new input and the last two inputs and outputs; the history then shifts by
    // one sample.
    float y = m_B0 * x + m_B1 * m_X1 + m_B2 * m_X2 - m_A1 * m_Y1 - m_A2 * m_Y2;
    m_X2 = m_X1;
    m_X1 = x;
    m_Y2 = m_Y1;
    m_Y1 = y;
    return y;
}

} // namespace Bake
} // namespace Quarn
