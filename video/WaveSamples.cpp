/*
 * Turns a RIFF WAVE image into mono 16-bit samples at a requested rate. findChunks walks the
 * chunks to find the format and the data and rejects layouts it cannot read. monoSamples then
 * averages the channels into floats on the 16-bit scale, and fromImage resamples those by linear
 * interpolation. Every error throws Fatal prefixed with the sound's name.
 */
#include "video/WaveSamples.h"

#include "System/Fatal.h"

#include <cstring>

namespace Quarn {
namespace Video {

namespace {

constexpr int s_PcmFormat = 1;

// RIFF stores integers little-endian; p must have four readable bytes here and two in read16.
std::uint32_t read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

/// What the "fmt " chunk says, and where the "data" chunk is.
struct WaveLayout {
    int channels = 0, rate = 0, bits = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataBytes = 0;
};

// Each chunk is a 4-byte id and a 4-byte length, then a body padded to even length; a later "fmt "
// or "data" chunk replaces what an earlier one set.
WaveLayout findChunks(const std::string& name, const std::uint8_t* image, std::size_t size) {
    if (size < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0)
        throw Errors::Fatal("%s: not a WAV file (no RIFF WAVE header)", name.c_str());
    WaveLayout layout;
    bool format = false;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::uint32_t length = read32(image + at + 4);
        const std::uint8_t* body = image + at + 8;
        // Compared as size - at - 8 so a huge length cannot overflow the sum; the loop condition
        // keeps that subtraction from wrapping.
        if (length > size - at - 8)
            throw Errors::Fatal("%s: a chunk runs past the end of the file", name.c_str());
        if (std::memcmp(image + at, "fmt ", 4) == 0 && length >= 16) {
            if (read16(body) != s_PcmFormat)
                throw Errors::Fatal("%s: not plain PCM (format %u)", name.c_str(), read16(body));
            layout.channels = read16(body + 2);
            layout.rate = static_cast<int>(read32(body + 4));
            layout.bits = read16(body + 14);
            format = true;
        } else if (std::memcmp(image + at, "data", 4) == 0) {
            layout.data = body;
            layout.dataBytes = length;
        }
        // An odd chunk carries one pad byte, so a chunk of length 5 moves at forward by 14.
        at += 8 + length + (length & 1);
    }
    if (!format || layout.data == nullptr)
        throw Errors::Fatal("%s: no %s chunk", name.c_str(), format ? "data" : "fmt");
    if (layout.channels < 1 || layout.channels > 2 || (layout.bits != 8 && layout.bits != 16) ||
        layout.rate < 1000 || layout.rate > 192000)
        throw Errors::Fatal("%s: %d channels of %d bits at %d Hz (mono or stereo, 8 or 16 bits, 1 to 192 kHz "
                            "are read)",
                            name.c_str(), layout.channels, layout.bits, layout.rate);
    return layout;
}

/// The image's samples as they are, channels averaged.
std::vector<float> monoSamples(const WaveLayout& layout) {
    const std::size_t bytesPerSample = static_cast<std::size_t>(layout.bits / 8);
    const std::size_t frameBytes = bytesPerSample * static_cast<std::size_t>(layout.channels);
    // A trailing partial frame is dropped: 10 data bytes of 16-bit stereo (4-byte frames) give 2
    // samples.
    std::vector<float> mono(layout.dataBytes / frameBytes);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < layout.channels; ++c) {
            // 8-bit values are scaled by 256 to match 16-bit ones, so 255 becomes 127 * 256 =
            // 32512.
            const std::uint8_t* p = layout.data + i * frameBytes + static_cast<std::size_t>(c) * bytesPerSample;
            // 8-bit WAV samples are unsigned around 128, 16-bit ones signed.
            sum += layout.bits == 8 ? static_cast<float>((p[0] - 128) * 256)
                                    : static_cast<float>(static_cast<std::int16_t>(read16(p)));
        }
        // An average of 16-bit values stays within the int16 range, which the final cast relies
        // on.
        mono[i] = sum / static_cast<float>(layout.channels);
    }
    return mono;
}

} // namespace

WaveSamples WaveSamples::fromImage(const std::string& name, const std::uint8_t* data, std::size_t size,
                                   int rate) {
    const WaveLayout layout = findChunks(name, data, size);
    const std::vector<float> source = monoSamples(layout);
    // Linear interpolation is enough for short effects recorded at 22 kHz: nothing above the
    // source's own band is there to alias.
    const double step = static_cast<double>(layout.rate) / rate;
    // Going from 22050 Hz to 48000 Hz gives step 0.459375, so 1000 source samples give 2176 output
    // samples; an empty source gives none.
    const std::size_t count = static_cast<std::size_t>(static_cast<double>(source.size()) / step);
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double at = static_cast<double>(i) * step;
        const std::size_t k = static_cast<std::size_t>(at);
        // At the last source sample there is no next one, so it is held instead.
        const float next = k + 1 < source.size() ? source[k + 1] : source[k];
        const float value = source[k] + (next - source[k]) * static_cast<float>(at - static_cast<double>(k));
        // The cast truncates toward zero; a blend of two in-range values stays in range.
        out[i] = static_cast<std::int16_t>(value);
    }
    return WaveSamples(std::move(out));
}

} // namespace Video
} // namespace Quarn
