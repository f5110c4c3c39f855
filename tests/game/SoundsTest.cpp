#include "game/Sounds.h"

#include "ScratchDir.h"
#include "System/Fatal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

/// What the game asked the player to play, in order.
struct Played {
    const void* sound;
    std::size_t size;
    std::uint32_t flags;
};
std::vector<Played> s_Played;
void record(const void* sound, std::size_t size, std::uint32_t flags) {
    s_Played.push_back({sound, size, flags});
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

/// The smallest image that names itself a WAV file, tagged so that buffers differ; its RIFF
/// chunk size covers the rest.
std::string littleEndian32(std::size_t v) {
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((v >> (8 * i)) & 0xff);
    return bytes;
}

/// A RIFF WAVE image whose one chunk, "fmt ", holds `tag`.
std::string waveImage(const std::string& tag) {
    std::string image = std::string("RIFF\0\0\0\0WAVEfmt ", 16) + littleEndian32(tag.size()) + tag;
    image.replace(4, 4, littleEndian32(image.size() - 8));
    return image;
}

class SoundsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        s_Played.clear();
        setSoundPlayer(&record);
    }
    void TearDown() override { setSoundPlayer(nullptr); }
    QuarnTest::ScratchDir dir;
};

TEST_F(SoundsFixture, LoadsTheWholeFileByteForByte) {
    const std::string image = waveImage(std::string("\0\x01\xff", 3));
    writeFile(dir.file("a.wav"), image);
    std::vector<std::uint8_t> bytes = loadSound(dir.file("a.wav").c_str());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), image);
}

TEST_F(SoundsFixture, RefusesFilesThatAreNotWholeWaveImagesNamingThem) {
    // A WAV file cut short: the player would read as far as its header says.
    std::string cut = waveImage("a long tail");
    cut.resize(cut.size() - 3);
    // A chunk inside that declares more than the file holds: the player would size its
    // buffers from it.
    std::string longChunk = waveImage("data");
    longChunk.replace(16, 4, littleEndian32(0xfffff000u));
    for (const std::string& content :
         {std::string(), std::string("RIFF"), std::string("ID3\x03 an mp3 file"), cut, longChunk}) {
        writeFile(dir.file("bad.wav"), content);
        try {
            loadSound(dir.file("bad.wav").c_str());
            ADD_FAILURE() << "accepted " << content.size() << " bytes";
        } catch (const Quarn::Errors::Fatal& e) {
            EXPECT_NE(std::string(e.message()).find("bad.wav"), std::string::npos) << e.message();
        }
    }
}

TEST_F(SoundsFixture, MissingFileIsNamedBeforeTheAssertion) {
    const std::string path = dir.file("missing.wav");
    EXPECT_EXIT(loadSound(path.c_str()), ::testing::ExitedWithCode(255),
                "cannot open .*missing.wav.*\n.*\\*\\*ASSERT FAILED\\*\\* f != NULL");
}

TEST_F(SoundsFixture, EffectsPlayFromMemoryAndTheSilenceFromItsFile) {
    const char* names[] = {"throw", "collide", "win", "argh", "crack", "ouch"};
    for (const char* name : names)
        writeFile(dir.file((std::string(name) + ".wav").c_str()), waveImage(name));
    std::string folder = dir.file("");
    folder.pop_back();
    loadGameSounds(folder.c_str());

    playSound(GameSound::Crack);
    playSound(GameSound::Throw);
    playSoundFile("data/sounds/silence.wav");
    ASSERT_EQ(s_Played.size(), 3u);
    const std::vector<std::uint8_t>& crack = soundBuffer(GameSound::Crack);
    EXPECT_EQ(std::string(crack.begin(), crack.end()), waveImage("crack"));
    EXPECT_EQ(s_Played[0].sound, crack.data());
    EXPECT_EQ(s_Played[0].size, crack.size());
    EXPECT_EQ(s_Played[0].flags, 5u);
    EXPECT_EQ(s_Played[1].sound, soundBuffer(GameSound::Throw).data());
    EXPECT_STREQ(static_cast<const char*>(s_Played[2].sound), "data/sounds/silence.wav");
    EXPECT_EQ(s_Played[2].flags, 0x20001u);
}

std::vector<GameSound> s_Heard;
void listen(GameSound sound) {
    s_Heard.push_back(sound);
}

TEST_F(SoundsFixture, HeldGameSoundsAreHeardOnlyByTheListenerWhileRecordedOnesPlay) {
    const char* names[] = {"throw", "collide", "win", "argh", "crack", "ouch"};
    for (const char* name : names)
        writeFile(dir.file((std::string(name) + ".wav").c_str()), waveImage(name));
    std::string folder = dir.file("");
    folder.pop_back();
    loadGameSounds(folder.c_str());
    s_Heard.clear();
    setSoundListener(&listen);

    holdGameSounds(true);
    playSound(GameSound::Argh);
    playSoundFile("data/sounds/silence.wav");
    playRecordedSound(GameSound::Win);
    setSoundMuted(true);
    playRecordedSound(GameSound::Ouch);
    setSoundMuted(false);
    holdGameSounds(false);
    playSound(GameSound::Crack);
    setSoundListener(nullptr);

    // Muting stops the sound playing with a null sound; nothing else of the held or muted plays.
    ASSERT_EQ(s_Played.size(), 3u);
    EXPECT_EQ(s_Played[0].sound, soundBuffer(GameSound::Win).data());
    EXPECT_EQ(s_Played[1].sound, nullptr);
    EXPECT_EQ(s_Played[2].sound, soundBuffer(GameSound::Crack).data());
    EXPECT_EQ(s_Heard, (std::vector<GameSound>{GameSound::Argh, GameSound::Crack}));
}

} // namespace
