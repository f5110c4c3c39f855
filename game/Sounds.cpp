#include "game/Sounds.h"

#include "CppHelpers/WaveImage.h"
#include "System/Assert.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

/// A sound effect is a few seconds at most; anything far larger is not one of ours.
constexpr long s_MaxSoundBytes = 32L * 1024 * 1024;

SoundPlayer s_Player = nullptr;
SoundListener s_Listener = nullptr;
bool s_Muted = false;
// Set by the thread that handles keys, read by whichever thread starts a sound.
std::atomic<bool> s_Held{false};
std::vector<std::uint8_t> s_Buffers[s_GameSoundCount];

const char* const s_SoundFiles[s_GameSoundCount] = {"throw.wav", "collide.wav", "win.wav",
                                                    "argh.wav",  "crack.wav",   "ouch.wav"};

bool isWaveImage(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

/// Whether the whole RIFF chunk the header announces is in the file: the player reads the
/// image as far as the header says, so a cut file would be read past its end.
bool isComplete(const std::vector<std::uint8_t>& bytes) {
    const std::uint32_t chunk =
        static_cast<std::uint32_t>(bytes[4]) | static_cast<std::uint32_t>(bytes[5]) << 8 |
        static_cast<std::uint32_t>(bytes[6]) << 16 | static_cast<std::uint32_t>(bytes[7]) << 24;
    return 8 + static_cast<std::uint64_t>(chunk) <= bytes.size();
}

} // namespace

void setSoundPlayer(SoundPlayer player) {
    s_Player = player;
}

void setSoundListener(SoundListener listener) {
    s_Listener = listener;
}

void setSoundMuted(bool muted) {
    if (muted && !s_Muted && s_Player != nullptr)
        s_Player(nullptr, 0, s_SoundFromMemoryAsync);
    s_Muted = muted;
}

bool soundMuted() {
    return s_Muted;
}

std::vector<std::uint8_t> loadSound(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == NULL)
        std::fprintf(stderr, "loadSound - cannot open %s: %s\n", path, std::strerror(errno));
    QUARN_ASSERT(f != NULL);

    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    if (size < 0 || size > s_MaxSoundBytes) {
        std::fclose(f);
        throw Quarn::Errors::Fatal("loadSound - cannot use %s: size %ld is not that of a sound effect", path,
                                   size);
    }
    std::rewind(f);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (got != bytes.size())
        throw Quarn::Errors::Fatal("loadSound - cannot read %s (%zu of %ld bytes)", path, got, size);
    if (!isWaveImage(bytes))
        throw Quarn::Errors::Fatal("loadSound - %s is not a WAV file", path);
    if (!isComplete(bytes))
        throw Quarn::Errors::Fatal("loadSound - %s is cut short (%zu bytes, less than its header announces)",
                                   path, bytes.size());
    // The player sizes its buffers from the lengths of the chunks inside.
    const std::string fault = Quarn::CppHelpers::waveImageFault(bytes.data(), bytes.size());
    if (!fault.empty())
        throw Quarn::Errors::Fatal("loadSound - %s is damaged: %s", path, fault.c_str());
    return bytes;
}

void loadGameSounds(const char* folder) {
    for (int i = 0; i < s_GameSoundCount; ++i)
        s_Buffers[i] = loadSound((std::string(folder) + "/" + s_SoundFiles[i]).c_str());
}

const std::vector<std::uint8_t>& soundBuffer(GameSound sound) {
    return s_Buffers[static_cast<int>(sound)];
}

void playSound(GameSound sound) {
    if (s_Listener != nullptr)
        s_Listener(sound);
    if (!s_Held)
        playRecordedSound(sound);
}

void holdGameSounds(bool held) {
    s_Held = held;
}

void playRecordedSound(GameSound sound) {
    const std::vector<std::uint8_t>& buffer = soundBuffer(sound);
    if (s_Player != nullptr && !s_Muted && !buffer.empty())
        s_Player(buffer.data(), buffer.size(), s_SoundFromMemoryAsync);
}

void playSoundFile(const char* path) {
    if (s_Player != nullptr && !s_Muted && !s_Held)
        s_Player(path, 0, s_SoundFromFileAsync);
}
