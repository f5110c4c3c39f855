// The clip's sound track follows the game's one channel: a sound that starts stops the one
// playing, and nothing runs past the clip's end.

#include "video/SoundTrack.h"

#include "System/Fatal.h"
#include "video/WaveSamples.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Quarn::Video::SoundTrack;
using Quarn::Video::WaveSamples;

constexpr std::int64_t s_PerMs = SoundTrack::s_SampleRate / 1000;

/// A sound of ms milliseconds, every sample `value`.
WaveSamples constant(std::int64_t ms, std::int16_t value) {
    return WaveSamples(std::vector<std::int16_t>(static_cast<std::size_t>(ms * s_PerMs), value));
}

/// The track's sample at ms.
std::int16_t at(const SoundTrack& track, std::int64_t ms) {
    return track.samples().at(static_cast<std::size_t>(ms * s_PerMs));
}

TEST(SoundTrack, CutsASoundWhereTheNextStartsAndKeepsWithinTheClip) {
    SoundTrack track(1000);
    ASSERT_EQ(track.samples().size(), static_cast<std::size_t>(1000 * s_PerMs));
    track.play(constant(400, 100), 0);   // at the very start
    track.play(constant(100, 200), 200); // cuts the first at 200 ms, though it ran to 400
    track.play(constant(500, 300), 800); // runs past the end
    track.play(constant(100, 400), 1000); // starts at the end: adds nothing

    struct Case {
        std::int64_t ms;
        std::int16_t value;
        const char* what;
    };
    const Case cases[] = {
        {0, 100, "the sound at time 0 starts at the first sample"},
        {199, 100, "the first sound plays until the next starts"},
        {200, 200, "the second sound starts on time"},
        {299, 200, "the second sound plays its whole length"},
        {350, 0, "the first sound's rest is cut, the second has ended"},
        {799, 0, "silence between sounds"},
        {800, 300, "the last sound starts on time"},
        {999, 300, "and plays to the clip's last sample"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(track, c.ms), c.value) << c.what << " (" << c.ms << " ms)";
}

TEST(SoundTrack, AShortSoundStillStopsALongerOne) {
    SoundTrack track(500);
    track.play(constant(400, 100), 0);
    track.play(constant(10, 200), 100);
    EXPECT_EQ(at(track, 105), 200);
    EXPECT_EQ(at(track, 200), 0) << "the first sound must not come back after the short one";
}

/// A mono 16-bit WAV image of `samples` at `rate`.
std::vector<std::uint8_t> waveImage(const std::vector<std::int16_t>& samples, int rate, int channels = 1) {
    std::vector<std::uint8_t> image;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            image.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint32_t v) {
        image.push_back(static_cast<std::uint8_t>(v));
        image.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    image.insert(image.end(), {'R', 'I', 'F', 'F'});
    put32(36 + dataBytes);
    image.insert(image.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1);
    put16(static_cast<std::uint32_t>(channels));
    put32(static_cast<std::uint32_t>(rate));
    put32(static_cast<std::uint32_t>(rate * 2 * channels));
    put16(static_cast<std::uint32_t>(2 * channels));
    put16(16);
    image.insert(image.end(), {'d', 'a', 't', 'a'});
    put32(dataBytes);
    for (std::int16_t s : samples)
        put16(static_cast<std::uint16_t>(s));
    return image;
}

TEST(WaveSamples, ConvertsTheGamesRateToTheTracksKeepingLengthAndLevel) {
    // 0.1 s of a rising ramp at the game's 22050 Hz.
    std::vector<std::int16_t> ramp(2205);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::int16_t>(i * 10);
    const std::vector<std::uint8_t> image = waveImage(ramp, 22050);
    const WaveSamples sound = WaveSamples::fromImage("ramp.wav", image.data(), image.size(), 48000);
    EXPECT_NEAR(static_cast<double>(sound.samples().size()), 4800, 2);
    // Half-way through in time is half-way up the ramp.
    EXPECT_NEAR(sound.samples()[2400], ramp[1102], 10);
}

TEST(WaveSamples, RefusesABadImageNamingIt) {
    std::vector<std::uint8_t> cut = waveImage(std::vector<std::int16_t>(100, 1), 22050);
    cut.resize(cut.size() - 50);
    std::vector<std::uint8_t> foreign = cut;
    foreign[0] = 'X';
    std::vector<std::uint8_t> wide = waveImage(std::vector<std::int16_t>(100, 1), 22050, 6);
    const std::vector<std::uint8_t>* images[] = {&cut, &foreign, &wide};
    for (const std::vector<std::uint8_t>* image : images) {
        try {
            WaveSamples::fromImage("bad.wav", image->data(), image->size(), 48000);
            ADD_FAILURE() << "a bad image was read";
        } catch (const Quarn::Errors::Fatal& e) {
            EXPECT_EQ(std::string(e.message()).rfind("bad.wav: ", 0), 0u) << e.message();
        }
    }
}

} // namespace
