/*
 * Tests of the SoundChannel singleton built on WAV images made in memory by wav(). They check that
 * a new sound replaces the queued one, that truncated, mislabelled or length-damaged images are
 * refused with a reason in lastError(), and that the PlaySoundA flags play from memory or from a
 * file. SetUp opens the channel's device by playing a short sound and TearDown closes it, so each
 * test starts from an open device with only that short sound queued.
 */
#include "Platform/audio/SoundChannel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace Quarn::Platform;

namespace {

/// A mono 16-bit WAV image of `samples` samples of a square wave at 22050 Hz.
std::vector<unsigned char> wav(std::uint32_t samples) {
    // 44 header bytes plus 2 per sample: wav(2205) gives 4454 bytes, 4410 of them samples.
    std::vector<unsigned char> out(44 + samples * 2);
    size_t at = 0;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at++] = static_cast<unsigned char>(v >> (8 * i));
    };
    auto u16 = [&](std::uint16_t v) {
        out[at++] = static_cast<unsigned char>(v);
        out[at++] = static_cast<unsigned char>(v >> 8);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out[at++] = static_cast<unsigned char>(t[i]);
    };
    tag("RIFF");
    // The RIFF length counts every byte after its own 8-byte header. For 2205 samples that is 36 +
    // 4410 = 4446, so writing 5000 here makes the declared total 5008.
    u32(36 + samples * 2);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);     // PCM
    u16(1);     // mono
    u32(22050); // rate
    // Rate times the 2-byte block: 22050 × 2.
    u32(44100); // bytes per second
    u16(2);     // block
    u16(16);    // bits
    tag("data");
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i)
        u16((i / 50) % 2 ? 8000 : static_cast<std::uint16_t>(-8000));
    return out;
}

class SoundChannelTest : public ::testing::Test {
protected:
    // The driver variable is set before playMemory, which the test expects to open the device;
    // hasDevice() then confirms it opened.
    void SetUp() override {
        // No sound card here: SDL's dummy driver plays in real time into nothing.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(channel().playMemory(m_Short.data(), m_Short.size())) << channel().lastError();
        ASSERT_TRUE(channel().hasDevice());
    }
    // Closing here lets the next SetUp reopen the singleton's device from scratch.
    void TearDown() override { channel().close(); }
    static SoundChannel& channel() { return SoundChannel::instance(); }

    // 88200 samples, 176444 bytes.
    const std::vector<unsigned char> m_Long = wav(22050 * 4); // four seconds
    const std::vector<unsigned char> m_Short = wav(2205);     // a tenth of a second
};

TEST_F(SoundChannelTest, NewSoundReplacesTheOnePlaying) {
    ASSERT_TRUE(channel().playMemory(m_Long.data(), m_Long.size()));
    std::uint32_t longPending = channel().pendingBytes();
    // Replacing, not appending: had the long sound's bytes stayed queued, shortPending would
    // exceed longPending.
    ASSERT_TRUE(channel().playMemory(m_Short.data(), m_Short.size()));
    std::uint32_t shortPending = channel().pendingBytes();
    // Converted to the device's format the short sound is about 17 kB, the long one 700 kB.
    EXPECT_GT(longPending, 500000u);
    EXPECT_LT(shortPending, 20000u);
    channel().stop();
    EXPECT_EQ(0u, channel().pendingBytes());
}

TEST_F(SoundChannelTest, BadImagesAreRefusedWithAReason) {
    // 30 bytes stop inside the format chunk, whose 16-byte body runs from 20 to 36.
    std::vector<unsigned char> truncated(m_Short.begin(), m_Short.begin() + 30);
    std::vector<unsigned char> notWav = m_Short;
    // Offset 8 holds the WAVE tag of the RIFF form.
    std::memcpy(&notWav[8], "AVI ", 4);
    struct Case {
        std::vector<unsigned char> bytes;
        const char* what;
    };
    const Case cases[] = {{truncated, "header cut short"}, {notWav, "RIFF but not WAVE"}};
    for (const Case& c : cases) {
        EXPECT_FALSE(channel().playMemory(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_NE(std::string::npos, channel().lastError().find("is not a WAV sound"))
            << channel().lastError();
    }
    EXPECT_FALSE(channel().playFile("no_such_sound.wav"));
    EXPECT_NE(std::string::npos, channel().lastError().find("'no_such_sound.wav'")) << channel().lastError();
}

// Writes v little-endian. The offsets used below are 4 for the RIFF length, 16 for the fmt length
// and 40 for the data length.
void put32(std::vector<unsigned char>& image, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        image[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

TEST_F(SoundChannelTest, DamagedLengthsAreRefusedBeforeDecodingNamingTheChunk) {
    // The decoder would size its buffers from these lengths: up to 4 GB for a tiny file.
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t length;
        const char* reason;
    };
    // The image carries 4410 sample bytes after the data header, so 4411 is the smallest refused
    // length.
    const Case cases[] = {
        {"data chunk of 4 GB", 40, 0xffff01e0u, "chunk 'data' declares 4294902240 bytes, only 4410 follow"},
        {"data chunk one byte too long", 40, 4411, "chunk 'data' declares 4411 bytes"},
        {"format chunk past the end", 16, 5000, "chunk 'fmt ' declares 5000 bytes"},
        {"RIFF chunk longer than the image", 4, 5000, "the RIFF chunk declares 5008 bytes, the image has 4454"},
    };
    std::vector<unsigned char> streamed = m_Short; // a RIFF length of 0: read to the end of the image
    // A RIFF length of 0 is accepted and the image is read to its end.
    put32(streamed, 4, 0);
    EXPECT_TRUE(channel().playMemory(streamed.data(), streamed.size())) << channel().lastError();
    // With the RIFF length 0, the data length is still checked against the bytes in the image.
    put32(streamed, 40, 0xffff01e0u);
    EXPECT_FALSE(channel().playMemory(streamed.data(), streamed.size())) << "RIFF length 0, data chunk of 4 GB";
    for (const Case& c : cases) {
        std::vector<unsigned char> image = m_Short;
        put32(image, c.at, c.length);
        EXPECT_FALSE(channel().playMemory(image.data(), image.size())) << c.what;
        EXPECT_NE(std::string::npos, channel().lastError().find(c.reason)) << c.what << ": " << channel().lastError();
    }
    // A chunk of odd length before the samples is padded to an even length and skipped.
    std::vector<unsigned char> listed(m_Short.begin(), m_Short.begin() + 36);
    // A LIST chunk with a 3-byte body plus one pad byte, 12 bytes in all, placed between fmt and
    // data.
    const unsigned char list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    listed.insert(listed.end(), std::begin(list), std::end(list));
    listed.insert(listed.end(), m_Short.begin() + 36, m_Short.end());
    // The RIFF length is recomputed for the longer image: 4466 − 8 = 4458.
    put32(listed, 4, static_cast<std::uint32_t>(listed.size() - 8));
    EXPECT_TRUE(channel().playMemory(listed.data(), listed.size())) << channel().lastError();

    // The process id keeps concurrent runs from sharing a file.
    const std::string path = ::testing::TempDir() + "damaged_" + std::to_string(::getpid()) + ".wav";
    std::vector<unsigned char> damaged = m_Short;
    put32(damaged, 40, 0xffff01e0u);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    EXPECT_FALSE(channel().playFile(path.c_str()));
    // For files the reason names the path in quotes.
    EXPECT_NE(std::string::npos, channel().lastError().find("'" + path + "' is not a WAV sound")) << channel().lastError();
    std::remove(path.c_str());
}

TEST_F(SoundChannelTest, GameFlagsPlayFromMemoryAndFromFile) {
    const std::string path = ::testing::TempDir() + "sound_" + std::to_string(::getpid()) + ".wav";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(m_Long.data()), static_cast<std::streamsize>(m_Long.size()));
    // The image in memory is found whole from its RIFF header.
    EXPECT_EQ(1, PlaySoundA(reinterpret_cast<const char*>(m_Long.data()), nullptr, SND_MEMORY | SND_ASYNC));
    EXPECT_GT(channel().pendingBytes(), 500000u);
    // The file holds the same long sound, replacing the one from memory.
    EXPECT_EQ(1, PlaySoundA(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    EXPECT_GT(channel().pendingBytes(), 500000u);
    const char junk[16] = "JUNKJUNKJUNKJUN";
    // Sixteen bytes with no RIFF header make PlaySoundA return 0.
    EXPECT_EQ(0, PlaySoundA(junk, nullptr, SND_MEMORY | SND_ASYNC));
    std::remove(path.c_str());
}

} // namespace
