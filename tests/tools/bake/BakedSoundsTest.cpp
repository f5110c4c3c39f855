/*
 * Checks the baked sound effects. A small reader parses each file's 44-byte WAV header and turns
 * its data into floats read as 16-bit samples. A brightness measure finds the power-weighted mean
 * frequency of the loudest window. A parameterised test checks format, length, peak level and
 * brightness against each sound's ranges, and a separate test checks that the silence file holds
 * only zero samples.
 */
#include "BakedData.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct Wav {
    int channels = 0, rate = 0, bits = 0, format = 0;
    std::vector<float> samples;
};

std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
    // The top byte is made unsigned before its shift so it cannot overflow an int. For example,
    // the bytes 0x2C 0x01 0 0 read as 300.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

/// Reads a canonical PCM WAV; a malformed one fails the calling test.
Wav readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Wav w;
    EXPECT_GE(b.size(), 44u) << path;
    // A file too short for a header gives an all-zero Wav, which the callers' format checks
    // reject.
    if (b.size() < 44)
        return w;
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    // The RIFF size counts everything after its own 8 bytes.
    EXPECT_EQ(le32(b, 4), b.size() - 8) << "RIFF size";
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    w.format = b[20] | (b[21] << 8);
    w.channels = b[22] | (b[23] << 8);
    w.rate = static_cast<int>(le32(b, 24));
    w.bits = b[34] | (b[35] << 8);
    EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
    std::uint32_t bytes = le32(b, 40);
    // The data chunk must fill the rest of the file exactly.
    EXPECT_EQ(bytes + 44, b.size()) << "data size";
    for (std::size_t i = 44; i + 1 < b.size(); i += 2)
        w.samples.push_back(static_cast<std::int16_t>(b[i] | (b[i + 1] << 8)) / 32768.0f);
    return w;
}

/// Energy-weighted mean frequency (Hz) of the loudest 1024-sample stretch.
double brightness(const Wav& w) {
    const std::size_t n = 1024;
    std::size_t best = 0;
    double bestEnergy = -1;
    // Windows of 1024 samples step by 512, so they overlap by half.
    for (std::size_t s = 0; s + n <= w.samples.size(); s += n / 2) {
        double e = 0;
        for (std::size_t i = s; i < s + n; ++i)
            e += w.samples[i] * w.samples[i];
        if (e > bestEnergy) {
            bestEnergy = e;
            best = s;
        }
    }
    double weighted = 0, total = 0;
    // Bins 1 to 511 of a plain DFT are used, leaving out DC. Bin k lies at k·rate/1024 Hz, so at
    // 22050 Hz bin 10 is about 215 Hz.
    for (std::size_t k = 1; k < n / 2; ++k) {
        double re = 0, im = 0;
        for (std::size_t i = 0; i < n; ++i) {
            double a = 2.0 * M_PI * double(k * i) / n;
            re += w.samples[best + i] * std::cos(a);
            im -= w.samples[best + i] * std::sin(a);
        }
        double power = re * re + im * im;
        weighted += power * k * w.rate / n;
        total += power;
    }
    // A silent window has no power and gives 0.
    return total > 0 ? weighted / total : 0;
}

struct SoundCase {
    const char* file;
    double minSeconds, maxSeconds;
    double minBrightness, maxBrightness; // Hz; what the sound is, told by its spectrum
};

// gtest prints a case by its file name in failure messages.
void PrintTo(const SoundCase& c, std::ostream* out) {
    *out << c.file;
}

class BakedSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(BakedSound, IsShortSixteenBitPcmOfItsKind) {
    const SoundCase& c = GetParam();
    Wav w = readWav(BakeTest::dataPath(c.file));
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.channels, 1);
    ASSERT_GT(w.rate, 0);
    double seconds = double(w.samples.size()) / w.rate;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    // Beyond its own range, no sound may last two seconds.
    EXPECT_LT(seconds, 2.0);
    float peak = 0;
    for (float s : w.samples)
        peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.5f) << "audible";
    EXPECT_LT(peak, 0.999f) << "not clipped";
    double b = brightness(w);
    EXPECT_GE(b, c.minBrightness);
    EXPECT_LE(b, c.maxBrightness);
}

INSTANTIATE_TEST_SUITE_P(Baked, BakedSound,
                         ::testing::Values(SoundCase{"sounds/throw.wav", 0.3, 0.8, 800, 4000},
                                           SoundCase{"sounds/collide.wav", 0.2, 0.6, 0, 900},
                                           SoundCase{"sounds/win.wav", 1.0, 1.99, 300, 3000},
                                           SoundCase{"sounds/argh.wav", 0.8, 1.6, 500, 3500},
                                           SoundCase{"sounds/crack.wav", 0.1, 0.5, 2500, 11025},
                                           SoundCase{"sounds/ouch.wav", 0.3, 0.7, 300, 3000}),
                         [](const auto& info) {
                             std::string f = info.param.file;
                             // This strips the 7 characters of "sounds/" and the 4 of ".wav", so
                             // "sounds/throw.wav" (16 characters) becomes substr(7, 5), which is
                             // "throw".
                             return f.substr(7, f.size() - 11);
                         });

TEST(BakedSounds, SilenceIsSilentAndBrief) {
    Wav w = readWav(BakeTest::dataPath("sounds/silence.wav"));
    EXPECT_EQ(w.bits, 16);
    ASSERT_GT(w.rate, 0);
    EXPECT_GT(w.samples.size(), 0u);
    EXPECT_LT(double(w.samples.size()) / w.rate, 1.0);
    for (float s : w.samples)
        ASSERT_EQ(s, 0.0f);
}

} // namespace
