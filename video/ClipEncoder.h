#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Quarn {
namespace Video {

/// Writes a clip: pictures at a fixed s_FramesPerSecond and one mono sound track, encoded and
/// put in the container the clip's name asks for: ".webm" (VP9 and Opus) or ".mp4" (H.264 and
/// AAC). Every picture given is one frame of the clip, so nothing is dropped however slowly
/// they come. Every failure throws Fatal naming the clip and, for FFmpeg's, its error text.
class ClipEncoder {
public:
    /// Frames per second of every clip: the replay is sampled on this clock.
    static constexpr int s_FramesPerSecond = 30;

    /// Opens `writtenPath` for a clip called `clip` (whose extension picks the container and
    /// codecs; messages name it) of width x height pictures, cut to even sides for the 4:2:0
    /// encoders, and sound at `sampleRate` samples per second. Throws Fatal for an unknown
    /// extension (naming the known ones), a codec missing from this FFmpeg build (naming it), or
    /// a file that cannot be written.
    ClipEncoder(const std::string& clip, const std::string& writtenPath, int width, int height,
                int sampleRate);
    /// Frees what is still open; a clip not finished is left incomplete (the caller removes it).
    ~ClipEncoder();
    ClipEncoder(const ClipEncoder&) = delete;
    ClipEncoder& operator=(const ClipEncoder&) = delete;

    /// Throws Fatal, naming the clip and the extensions known, unless `clip`'s extension names
    /// a container this class writes.
    static void checkClipName(const std::string& clip);

    /// Encodes the next frame from RGBA bytes of the width x height given at opening, top row
    /// first (the readback's layout).
    void addPicture(const std::uint8_t* rgba);
    /// Appends mono 16-bit samples to the sound track.
    void addSound(const std::int16_t* samples, std::size_t count);
    /// Flushes the encoders and writes the container's end. Nothing can be added after it.
    void finish();

    /// Pictures encoded so far.
    std::int64_t frames() const;
    /// The picture size of the clip (even sides).
    int clipWidth() const;
    int clipHeight() const;

private:
    struct State;
    std::unique_ptr<State> m_State;
};

} // namespace Video
} // namespace Quarn
