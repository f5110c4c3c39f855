/*
 * Plays WAV sounds on one process-wide channel. Every public call takes the State mutex, and a new
 * sound replaces whatever is queued. State opens the audio device the first time a sound decodes;
 * it then checks the image, decodes it, converts it to the device's format, clears the queue and
 * queues the result. Failures are kept in lastError and printed to standard error. PlaySoundA maps
 * a flag-based call onto the channel: null stops, a memory image gets its length from its RIFF
 * header, and anything else is read as a file path.
 */
#include "Platform/audio/SoundChannel.h"

#include "CppHelpers/WaveImage.h"

#include <SDL.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace Quarn {
namespace Platform {

struct SoundChannel::State {
    std::mutex mutex;
    // Makes open try the device only once; close clears it so the next sound tries again.
    bool tried = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec format{};
    std::string lastError;

    /// Opens the audio device once; with none, says so once and stays silent.
    void open() {
        if (tried)
            return;
        tried = true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "Sound: no audio device (%s); playing silently\n", SDL_GetError());
            return;
        }
        SDL_AudioSpec want;
        SDL_zero(want);
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        // format receives the spec the device was opened with; conversion later targets it.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &format, 0);
        if (device == 0) {
            std::fprintf(stderr, "Sound: no audio device (%s); playing silently\n", SDL_GetError());
            // Undoes the subsystem start above when no device opens.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        // Unpauses the device, so queued audio starts at once.
        SDL_PauseAudioDevice(device, 0);
    }

    /// Keeps the reason a sound was not played and says it on standard error; false.
    bool fail(const std::string& text) {
        lastError = text;
        std::fprintf(stderr, "%s\n", lastError.c_str());
        return false;
    }

    bool refuse(const std::string& what, const std::string& why) {
        return fail("Sound - " + what + " is not a WAV sound this player can decode (" + why + ")");
    }

    /// Decodes a whole WAV image, converts it to the device's format and replaces whatever is
    /// playing. `what` names the sound in the error text.
    bool play(const unsigned char* image, std::size_t size, const std::string& what) {
        const std::string fault = CppHelpers::waveImageFault(image, size);
        if (!fault.empty())
            return refuse(what, fault);
        SDL_AudioSpec spec;
        Uint8* samples = nullptr;
        Uint32 length = 0;
        // The flag 1 lets SDL close the memory stream itself.
        if (SDL_LoadWAV_RW(SDL_RWFromConstMem(image, static_cast<int>(size)), 1, &spec, &samples, &length) ==
            nullptr)
            return refuse(what, SDL_GetError());
        // The device is opened only after a successful decode, so a bad sound is refused whether
        // or not there is a device.
        open();
        if (device == 0) {
            SDL_FreeWAV(samples);
            // With no device the sound counts as played, silently.
            return true;
        }
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, format.format, format.channels,
                              format.freq) < 0 ||
            static_cast<Uint64>(length) * static_cast<Uint64>(cvt.len_mult) > INT_MAX) {
            SDL_FreeWAV(samples);
            return fail("Sound - cannot convert " + what + " for the audio device (" + SDL_GetError() + ")");
        }
        std::vector<Uint8> converted(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
        // A zero-length sound leaves the vector empty, and memcpy is skipped.
        if (!converted.empty())
            std::memcpy(converted.data(), samples, length);
        SDL_FreeWAV(samples);
        cvt.buf = converted.data();
        cvt.len = static_cast<int>(length);
        if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
            return fail("Sound - cannot convert " + what + " for the audio device (" + SDL_GetError() + ")");
        }
        // After conversion the playable size is len_cvt; without conversion the decoded length
        // stands.
        Uint32 bytes = cvt.needed ? static_cast<Uint32>(cvt.len_cvt) : length;
        // One channel: the new sound replaces the one playing.
        SDL_ClearQueuedAudio(device);
        if (bytes > 0)
            SDL_QueueAudio(device, converted.data(), bytes);
        return true;
    }
};

SoundChannel& SoundChannel::instance() {
    static SoundChannel s_Channel;
    return s_Channel;
}

SoundChannel::SoundChannel() : m_State(new State) {}

SoundChannel::~SoundChannel() {
    close();
}

bool SoundChannel::playMemory(const void* data, std::size_t size) {
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // SDL_RWFromConstMem takes an int size, hence the INT_MAX bound.
    if (data == nullptr || size > INT_MAX) {
        return m_State->fail("Sound - a WAV image in memory must be given with its size");
    }
    return m_State->play(static_cast<const unsigned char*>(data), size, "the sound in memory");
}

bool SoundChannel::playFile(const char* path) {
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // The path is quoted for the messages; a null path shows as ''.
    std::string name = std::string("'") + (path != nullptr ? path : "") + "'";
    std::size_t size = 0;
    void* image = path != nullptr ? SDL_LoadFile(path, &size) : nullptr;
    // Covers both a failed read and a file too large for the int size used later; SDL_free accepts
    // null.
    if (image == nullptr || size > INT_MAX) {
        const std::string why = image == nullptr ? SDL_GetError() : "larger than a sound effect can be";
        SDL_free(image);
        return m_State->fail("Sound - cannot read " + name + " (" + why + ")");
    }
    const bool played = m_State->play(static_cast<const unsigned char*>(image), size, name);
    SDL_free(image);
    return played;
}

void SoundChannel::stop() {
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->device != 0)
        SDL_ClearQueuedAudio(m_State->device);
}

std::uint32_t SoundChannel::pendingBytes() const {
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->device != 0 ? SDL_GetQueuedAudioSize(m_State->device) : 0;
}

bool SoundChannel::hasDevice() const {
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->device != 0;
}

std::string SoundChannel::lastError() const {
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->lastError;
}

// Resetting tried lets a later sound reopen the device.
void SoundChannel::close() {
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->device != 0) {
        SDL_CloseAudioDevice(m_State->device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    m_State->device = 0;
    m_State->tried = false;
}

// Returns 1 on success and 0 on failure; a null sound stops playback and returns 1.
int PlaySoundA(const char* sound, void* module, std::uint32_t flags) {
    SoundChannel& channel = SoundChannel::instance();
    if (sound == nullptr) {
        channel.stop();
        return 1;
    }
    if (flags & SND_MEMORY) {
        // The image carries its own length: "RIFF", then the size of what follows.
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(sound);
        if (std::memcmp(bytes, "RIFF", 4) != 0) {
            std::fprintf(stderr, "Sound - the sound in memory is not a RIFF image\n");
            return 0;
        }
        // Reads the little-endian 32-bit size at bytes 4 to 7. For example, 24 00 00 00 gives 36,
        // and the whole image is 36 + 8 = 44 bytes.
        std::uint32_t size = static_cast<std::uint32_t>(bytes[4] | (bytes[5] << 8) | (bytes[6] << 16)) |
                             (static_cast<std::uint32_t>(bytes[7]) << 24);
        // The 8 header bytes are added next, so the total must stay within INT_MAX.
        if (size > INT_MAX - 8u) {
            std::fprintf(stderr, "Sound - the sound in memory claims %u bytes\n", size);
            return 0;
        }
        return channel.playMemory(sound, size + 8u) ? 1 : 0;
    }
    return channel.playFile(sound) ? 1 : 0;
}

} // namespace Platform
} // namespace Quarn
