/*
 * Records which game effects are started. The constructor writes a tiny, distinct WAV image for
 * each effect, loads them as the game's sounds and installs recordEffect as the player.
 * recordEffect maps each played buffer back to its GameSound by address. s_Played is static to
 * this file, so every SoundRecorder shares one list. The destructor removes the player.
 */
#include "SoundRecorder.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace QuarnTest {

namespace {

std::vector<GameSound> s_Played;

// Only plays whose flags equal s_SoundFromMemoryAsync are noted; any other play is ignored.
void recordEffect(const void* sound, std::size_t, std::uint32_t flags) {
    if (flags != s_SoundFromMemoryAsync)
        return;
    for (int i = 0; i < s_GameSoundCount; ++i)
        if (sound == soundBuffer(static_cast<GameSound>(i)).data())
            s_Played.push_back(static_cast<GameSound>(i));
}

} // namespace

SoundRecorder::SoundRecorder() {
    static const char* const names[s_GameSoundCount] = {"throw", "collide", "win", "argh", "crack", "ouch"};
    ScratchDir dir;
    for (const char* name : names) {
        std::string image = std::string("RIFF\0\0\0\0WAVE", 12) + name;
        // Sets the RIFF size to everything after the first 8 bytes; for "throw", 12 + 5 - 8 = 9.
        image[4] = static_cast<char>(image.size() - 8);
        std::ofstream(dir.file((std::string(name) + ".wav").c_str()), std::ios::binary) << image;
    }
    // Taking "x" off "dir/x" leaves the folder path with its trailing separator.
    std::string folder = dir.file("x");
    folder.pop_back();
    // The files are deleted with dir when the constructor returns; from then on only the loaded
    // buffers are compared.
    loadGameSounds(folder.c_str());
    s_Played.clear();
    setSoundPlayer(&recordEffect);
}

SoundRecorder::~SoundRecorder() {
    setSoundPlayer(nullptr);
}

const std::vector<GameSound>& SoundRecorder::played() const {
    return s_Played;
}

void SoundRecorder::clear() {
    s_Played.clear();
}

} // namespace QuarnTest
