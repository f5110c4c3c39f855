#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The kinds of record after the header; new kinds are only ever added at the end, and a
/// reader passes over the kinds it does not know.
enum ReplayRecord : std::uint8_t { ReplayRecordFrame = 1, ReplayRecordSound = 2 };

/// The first eight bytes of every replay file.
constexpr char s_ReplayMagic[8] = {'T', 'W', 'R', 'E', 'P', 'L', 'A', 'Y'};

/// What a replay file says of its run before its frames (see game/REPLAYS.md for the bytes).
struct ReplayHeader {
    /// The file format this game writes and reads; files of a higher one are refused as newer,
    /// of a lower one as older (their frames are coded differently).
    static constexpr std::uint32_t s_FormatVersion = 4;
    /// Bytes of the header as this version writes it; later versions may only make it longer.
    static constexpr std::uint32_t s_Size = 96;
    /// Longest game version kept (the rest is cut).
    static constexpr std::size_t s_MaxGameVersion = 15;

    std::uint32_t formatVersion = s_FormatVersion; ///< as read; this game writes s_FormatVersion
    std::string gameVersion;                       ///< of the game that recorded it
    std::int32_t level = 0;                        ///< the level number shown
    std::int32_t layout = -1;                      ///< the built-in layout played; -1 for a level file's
    std::uint64_t boxesHash = 0;                   ///< ReplayCodec::boxesHash of the first frame
    std::int32_t par = 0;                          ///< the level's par; 0 for none
    std::int32_t score = 0;                        ///< figures thrown when the run ended
    bool finished = false;                         ///< the level was won in this run
    std::uint32_t width = 0, height = 0;           ///< the picture's size when recorded
    std::uint32_t frameCount = 0;                  ///< frame records in the file
    std::uint32_t durationMs = 0;                  ///< time of the last frame
    std::uint64_t recordBytes = 0;                 ///< size of the records once inflated
    std::uint64_t packedBytes = 0;                 ///< size of the compressed records after the header
    std::uint32_t packedCrc = 0;                   ///< CRC-32 of the compressed records

    /// The header's bytes, s_Size of them, little-endian.
    std::vector<std::uint8_t> bytes() const;
};
