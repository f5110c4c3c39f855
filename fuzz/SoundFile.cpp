// Feeds arbitrary bytes to the sound loader and, when it accepts them, to the sound channel
// that decodes and plays them (on the silent audio driver). A refusal must be a Fatal or a
// false from the channel: never a read past the buffer, a crash or a leak.
#include "FuzzTempFile.h"
#include "Platform/audio/SoundChannel.h"
#include "System/Fatal.h"
#include "game/Sounds.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* path = FuzzTempFile::write(data, size);
    std::vector<std::uint8_t> sound;
    try {
        sound = loadSound(path);
    } catch (const Quarn::Errors::Fatal&) {
        return 0;
    }
    if (sound.size() != size)
        std::abort();
    Quarn::Platform::SoundChannel& channel = Quarn::Platform::SoundChannel::instance();
    channel.playMemory(sound.data(), sound.size());
    channel.stop();
    return 0;
}
