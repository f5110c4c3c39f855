/*
 * Turns a run into a replay file. Each frame or sound is coded into a reusable payload buffer and
 * framed as a record in a pending buffer. Once about 4 KiB of records wait, they are deflated into
 * one growing compressed stream. finish flushes and ends that stream, fills the header's counts,
 * sizes and checksum, and returns the header's bytes followed by the compressed bytes; nothing may
 * be added after it. save then writes those bytes through a temporary file renamed into place.
 */
#include "game/ReplayWriter.h"

#include "System/Assert.h"
#include "System/Fatal.h"
#include "game/ReplayBytes.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#ifndef TUMBLEWRECK_VERSION
#define TUMBLEWRECK_VERSION "unknown"
#endif

namespace {

/// Records are compressed once this many bytes of them are waiting.
constexpr std::size_t s_PackEvery = 4 * 1024;
constexpr int s_DeflateLevel = 5;

// Writes the low `bytes` bytes of value least significant first: 0x0102 with 4 bytes appends 02 01
// 00 00.
void putLittle(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

std::vector<std::uint8_t> ReplayHeader::bytes() const {
    std::vector<std::uint8_t> out(s_ReplayMagic, s_ReplayMagic + sizeof s_ReplayMagic);
    putLittle(out, s_FormatVersion, 4);
    putLittle(out, s_Size, 4);
    // One byte longer than the longest version kept and zero-filled, so the copied text, cut at
    // s_MaxGameVersion characters, always ends in at least one zero byte.
    char version[s_MaxGameVersion + 1] = {};
    std::memcpy(version, gameVersion.data(), std::min(gameVersion.size(), s_MaxGameVersion));
    out.insert(out.end(), version, version + sizeof version);
    putLittle(out, static_cast<std::uint32_t>(level), 4);
    putLittle(out, static_cast<std::uint32_t>(layout), 4);
    putLittle(out, boxesHash, 8);
    putLittle(out, static_cast<std::uint32_t>(par), 4);
    putLittle(out, static_cast<std::uint32_t>(score), 4);
    putLittle(out, finished ? 1 : 0, 4);
    putLittle(out, width, 4);
    putLittle(out, height, 4);
    putLittle(out, frameCount, 4);
    putLittle(out, durationMs, 4);
    putLittle(out, recordBytes, 8);
    putLittle(out, packedBytes, 8);
    putLittle(out, packedCrc, 4);
    return out;
}

/// The compressor and what it has written so far.
struct ReplayWriter::Stream {
    z_stream z{};
    std::vector<std::uint8_t> packed;
};

ReplayWriter::ReplayWriter() : m_Stream(std::make_unique<Stream>()) {
    // Level 5 rather than zlib's default 6: within 1 % of its size, and the deflating that
    // the render thread does every few frames costs about a tenth less.
    if (deflateInit(&m_Stream->z, s_DeflateLevel) != Z_OK)
        throw Quarn::Errors::Fatal("ReplayWriter - cannot start the compressor");
}

ReplayWriter::~ReplayWriter() {
    deflateEnd(&m_Stream->z);
}

void ReplayWriter::addFrame(const ReplayFrame& frame) {
    // Cleared rather than recreated, so its capacity is reused from one record to the next.
    m_Payload.clear();
    m_Codec.encode(frame, m_Payload);
    addRecord(ReplayRecordFrame);
    ++m_Frames;
    m_LastTime = frame.timeMs;
}

void ReplayWriter::addSound(const ReplaySound& sound) {
    m_Payload.clear();
    ReplayBytes::putUnsigned(m_Payload, static_cast<std::uint64_t>(sound.sound));
    ReplayBytes::putSigned(m_Payload, sound.timeMs);
    addRecord(ReplayRecordSound);
}

void ReplayWriter::addRecord(std::uint8_t kind) {
    QUARN_ASSERT(!m_Finished);
    // Each record is its kind byte, its payload length as ReplayBytes writes unsigned numbers, and
    // then the payload itself.
    m_Pending.push_back(kind);
    ReplayBytes::putUnsigned(m_Pending, m_Payload.size());
    m_Pending.insert(m_Pending.end(), m_Payload.begin(), m_Payload.end());
    // Packing in batches keeps deflate calls few; whatever stays below the threshold is packed by
    // finish.
    if (m_Pending.size() >= s_PackEvery)
        pack(false);
}

void ReplayWriter::pack(bool last) {
    z_stream& z = m_Stream->z;
    m_RecordBytes += m_Pending.size();
    z.next_in = m_Pending.data();
    z.avail_in = static_cast<uInt>(m_Pending.size());
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    std::uint8_t chunk[16384];
    int result = Z_OK;
    // Deflates into a 16 KiB stack buffer and appends what was filled. A full buffer means zlib
    // may hold more output, so the loop goes on; on the last call it also goes on until
    // Z_STREAM_END, when the stream's end has been written.
    do {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        result = deflate(&z, flush);
        QUARN_ASSERT(result != Z_STREAM_ERROR);
        m_Stream->packed.insert(m_Stream->packed.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (z.avail_out == 0 || (last && result != Z_STREAM_END));
    // The loop only stops with output space left over, which zlib leaves only once all input is
    // consumed, so the pending bytes can be dropped.
    m_Pending.clear();
}

std::size_t ReplayWriter::packedBytes() const {
    return m_Stream->packed.size();
}

std::vector<std::uint8_t> ReplayWriter::finish(ReplayHeader header) {
    QUARN_ASSERT(!m_Finished);
    // Flushes the records still pending and ends the deflate stream, so the packed bytes are
    // complete before their size and checksum are taken.
    pack(true);
    m_Finished = true;
    const std::vector<std::uint8_t>& packed = m_Stream->packed;
    header.formatVersion = ReplayHeader::s_FormatVersion;
    header.frameCount = m_Frames;
    // A negative last time, or no frame at all, gives a duration of 0.
    header.durationMs = static_cast<std::uint32_t>(std::max<std::int64_t>(0, m_LastTime));
    header.recordBytes = m_RecordBytes;
    header.packedBytes = packed.size();
    // The CRC-32 covers the compressed bytes only, not the header.
    header.packedCrc = static_cast<std::uint32_t>(crc32(0, packed.data(), static_cast<uInt>(packed.size())));
    std::vector<std::uint8_t> file = header.bytes();
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

void ReplayWriter::save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr)
        throw Quarn::Errors::Fatal("%s: cannot write the replay: %s", temporary.c_str(),
                                   std::strerror(errno));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Each step runs even when an earlier one failed, so the file is always closed; fsync puts the
    // bytes on disk before the rename can make them the replay.
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    // Taken before fclose, which may change errno, so the message names the write's own error.
    const int error = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        throw Quarn::Errors::Fatal("%s: cannot write the replay: %s", temporary.c_str(),
                                   std::strerror(error));
    }
    // rename replaces path in one step, so a reader sees either the old file or the whole new one.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        throw Quarn::Errors::Fatal("%s: cannot put the replay in place: %s", path.c_str(),
                                   std::strerror(renameError));
    }
}

const char* ReplayWriter::gameVersion() {
    return TUMBLEWRECK_VERSION;
}
