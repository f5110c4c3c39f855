#pragma once

#include "game/ReplayCodec.h"
#include "game/ReplayHeader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// Builds a replay file a frame at a time: each frame and each sound is coded (ReplayCodec)
/// and compressed as it comes, so that only the compressed stream is kept.
class ReplayWriter {
public:
    ReplayWriter();
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    /// Adds a frame (its timeMs counts from the run's start).
    void addFrame(const ReplayFrame& frame);
    /// Adds a sound started after the frames added so far.
    void addSound(const ReplaySound& sound);

    /// Frames added so far.
    std::uint32_t frames() const { return m_Frames; }
    /// Compressed bytes so far (the file is that and the header).
    std::size_t packedBytes() const;

    /// The whole file: `header`, whose frame count, duration, sizes and checksum this fills
    /// in, and the records. Ends the writing: nothing can be added afterwards.
    std::vector<std::uint8_t> finish(ReplayHeader header);

    /// Writes bytes to path through a temporary file beside it, renamed over path once whole;
    /// on failure nothing is left behind and Quarn::Errors::Fatal names the file and why.
    static void save(const std::string& path, const std::vector<std::uint8_t>& bytes);

    /// The game version this build writes in its headers.
    static const char* gameVersion();

private:
    void addRecord(std::uint8_t kind);
    void pack(bool last);

    struct Stream;
    std::unique_ptr<Stream> m_Stream;
    ReplayCodec m_Codec;
    std::vector<std::uint8_t> m_Payload;
    std::vector<std::uint8_t> m_Pending;
    std::uint32_t m_Frames = 0;
    std::int64_t m_LastTime = 0;
    std::uint64_t m_RecordBytes = 0;
    bool m_Finished = false;
};
