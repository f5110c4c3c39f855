#pragma once

#include "game/ReplayCodec.h"
#include "game/ReplayHeader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// A replay file read whole and checked: its header and its records, inflated. Every frame is
/// decoded once while reading, so a file that reads is one that plays to its end. A damaged,
/// cut, foreign or newer file throws Quarn::Errors::Fatal with "FILE: what is wrong"; nothing
/// it says is trusted before it is checked, and nothing is sized beyond the file's limits.
class ReplayFile {
public:
    /// Largest inflated records accepted (about an hour of play).
    static constexpr std::uint64_t s_MaxRecordBytes = std::uint64_t{1} << 30;

    /// Reads and checks the file at path.
    static ReplayFile read(const std::string& path);
    /// Reads and checks only the header of the file at path: cheap, for telling whether a
    /// file can be a replay at all; its frames are checked when it is read whole.
    static ReplayHeader readHeader(const std::string& path);
    /// Checks the bytes of a file; name is what messages call it.
    static ReplayFile parse(const std::string& name, const std::uint8_t* data, std::size_t size);

    /// What the header says.
    const ReplayHeader& header() const { return m_Header; }

    /// Plays a file's records in order: each frame with the sounds started before it.
    class Cursor {
    public:
        explicit Cursor(const ReplayFile& file) : m_File(&file) {}
        /// The next frame into `frame`, the sounds started since the frame before into
        /// `sounds` (emptied first); false after the last frame.
        bool next(ReplayFrame& frame, std::vector<ReplaySound>& sounds);

    private:
        const ReplayFile* m_File;
        std::size_t m_At = 0;
        ReplayCodec m_Codec;
    };

private:
    ReplayHeader m_Header;
    std::vector<std::uint8_t> m_Records;
};
