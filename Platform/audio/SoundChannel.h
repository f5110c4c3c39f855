#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Quarn {
namespace Platform {

/// Flags of PlaySoundA: what the first argument is and how to play it.
constexpr std::uint32_t SND_ASYNC = 0x1;
constexpr std::uint32_t SND_MEMORY = 0x4;
constexpr std::uint32_t SND_FILENAME = 0x20000;

/// One playback channel over the audio device: a whole WAV image (decoded by SDL and
/// converted to the device's format) plays asynchronously; starting a sound stops the one
/// playing. With no audio device the channel stays silent and says so once on standard
/// error. Safe to call from any thread.
class SoundChannel {
public:
    /// The process-wide channel (the audio device opens at the first play).
    static SoundChannel& instance();

    /// Plays a WAV image of `size` bytes. Returns false when the bytes are not a WAV the
    /// decoder accepts (lastError() says why; a line goes to standard error), true otherwise
    /// (also when silent).
    bool playMemory(const void* data, std::size_t size);
    /// Plays a WAV file. Returns false, with the file named in lastError(), when it cannot
    /// be read or decoded.
    bool playFile(const char* path);
    /// Stops the sound playing, if any.
    void stop();

    /// Bytes of converted sound still waiting to be played (0 when silent).
    std::uint32_t pendingBytes() const;
    /// True when an audio device is open (false: silent).
    bool hasDevice() const;
    /// Text of the last refused sound.
    std::string lastError() const;

    /// Closes the audio device; the next play opens it again.
    void close();

private:
    SoundChannel();
    ~SoundChannel();
    struct State;
    std::unique_ptr<State> m_State;
};

/// Plays a sound the way the game asks for it. With SND_MEMORY, `sound` points to a whole
/// WAV image in memory, whose size is taken from its RIFF header (the image must be
/// complete); with SND_FILENAME it is a file name. Playback is always asynchronous.
/// Returns nonzero on success (silence included), 0 when the sound is refused.
int PlaySoundA(const char* sound, void* module, std::uint32_t flags);

} // namespace Platform
} // namespace Quarn
