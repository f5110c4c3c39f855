/*
 * Reads a replay from disk or memory and throws a Fatal that names the file unless every part
 * checks out. parseHeader reads fixed little-endian fields at fixed offsets and weighs the sizes
 * they give against the file's size. inflateRecords checks the packed records' CRC and inflates
 * them to exactly the size the header gives. parse then runs a Cursor over every frame, so
 * decoding faults surface while loading. Cursor::next walks the records as kind, length and
 * payload, and decodes frames through its own ReplayCodec, so frames are read in order from the
 * first.
 */
#include "game/ReplayFile.h"

#include "System/Fatal.h"
#include "game/ReplayBytes.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

/// Largest picture a replay may say it was recorded at.
constexpr std::uint32_t s_MaxSide = 16384;

// Least significant byte first: the bytes 0x04 0x01 with bytes = 2 give 0x0104, which is 260.
std::uint64_t getLittle(const std::uint8_t* p, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return value;
}

// Each refusal message starts with the file's name and a colon.
[[noreturn]] void refuse(const std::string& name, const char* what) {
    throw Quarn::Errors::Fatal("%s: %s", name.c_str(), what);
}

ReplayHeader parseHeader(const std::string& name, const std::uint8_t* data, std::size_t size) {
    if (size < sizeof s_ReplayMagic || std::memcmp(data, s_ReplayMagic, sizeof s_ReplayMagic) != 0)
        refuse(name, "not a replay file (its first bytes are not TWREPLAY)");
    // Sixteen bytes cover the magic, the format version at 8 and the header size at 12, which are
    // all read before the header size is checked.
    if (size < 16)
        refuse(name, "cut short inside its header");
    ReplayHeader h;
    h.formatVersion = static_cast<std::uint32_t>(getLittle(data + 8, 4));
    if (h.formatVersion > ReplayHeader::s_FormatVersion)
        throw Quarn::Errors::Fatal("%s: written by a newer game (replay format %u; this game reads up to %u)",
                                   name.c_str(), h.formatVersion, ReplayHeader::s_FormatVersion);
    if (h.formatVersion == 0)
        refuse(name, "damaged: replay format 0");
    if (h.formatVersion < ReplayHeader::s_FormatVersion)
        throw Quarn::Errors::Fatal("%s: written by an older game (replay format %u; this game reads format %u)",
                                   name.c_str(), h.formatVersion, ReplayHeader::s_FormatVersion);
    // A header longer than s_Size is accepted and its extra bytes are skipped, since only offsets
    // below s_Size are read.
    const std::uint64_t headerSize = getLittle(data + 12, 4);
    if (headerSize < ReplayHeader::s_Size)
        refuse(name, "damaged: its header is shorter than a replay header");
    // Once headerSize lies between s_Size and size, every offset read below is inside the data.
    if (headerSize > size)
        refuse(name, "cut short inside its header");
    const char* version = reinterpret_cast<const char*>(data + 16);
    // The field runs from offset 16 to 31, and strnlen stops at 15 characters even when no
    // terminator is stored.
    h.gameVersion.assign(version, strnlen(version, ReplayHeader::s_MaxGameVersion));
    h.level = static_cast<std::int32_t>(getLittle(data + 32, 4));
    h.layout = static_cast<std::int32_t>(getLittle(data + 36, 4));
    h.boxesHash = getLittle(data + 40, 8);
    h.par = static_cast<std::int32_t>(getLittle(data + 48, 4));
    h.score = static_cast<std::int32_t>(getLittle(data + 52, 4));
    const std::uint64_t flags = getLittle(data + 56, 4);
    h.finished = (flags & 1) != 0;
    h.width = static_cast<std::uint32_t>(getLittle(data + 60, 4));
    h.height = static_cast<std::uint32_t>(getLittle(data + 64, 4));
    h.frameCount = static_cast<std::uint32_t>(getLittle(data + 68, 4));
    h.durationMs = static_cast<std::uint32_t>(getLittle(data + 72, 4));
    h.recordBytes = getLittle(data + 76, 8);
    h.packedBytes = getLittle(data + 84, 8);
    h.packedCrc = static_cast<std::uint32_t>(getLittle(data + 92, 4));
    if (flags > 1 || h.width == 0 || h.height == 0 || h.width > s_MaxSide || h.height > s_MaxSide ||
        h.score < 0 || h.par < 0)
        refuse(name, "damaged: its header holds values no replay has");
    if (h.recordBytes > ReplayFile::s_MaxRecordBytes)
        refuse(name, "damaged: its header says its frames are larger than any replay's");
    // The packed records must fill the file exactly. For example, a 1096-byte file with a 96-byte
    // header needs packedBytes of 1000.
    const std::uint64_t after = size - headerSize;
    if (h.packedBytes > after)
        refuse(name, "cut short: its frames end before the size its header gives");
    if (h.packedBytes < after)
        refuse(name, "damaged: bytes follow its frames");
    return h;
}

/// Inflates exactly header.recordBytes from the packed records.
std::vector<std::uint8_t> inflateRecords(const std::string& name, const ReplayHeader& h,
                                         const std::uint8_t* packed) {
    // The CRC is checked over the packed bytes before any inflating is done.
    if (crc32(0, packed, static_cast<uInt>(h.packedBytes)) != h.packedCrc)
        refuse(name, "damaged: its frames do not match their checksum");
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        refuse(name, "cannot start the decompressor");
    // Calls inflateEnd on every exit, including the throws from refuse.
    std::unique_ptr<z_stream, int (*)(z_stream*)> owner(&z, &inflateEnd);
    // Grown as the data really inflates, never to a size the header merely claims.
    std::vector<std::uint8_t> records;
    z.next_in = const_cast<std::uint8_t*>(packed);
    z.avail_in = static_cast<uInt>(h.packedBytes);
    std::uint8_t chunk[65536];
    int result = Z_OK;
    do {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        result = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR here means the input ended before the stream did.
        if (result != Z_OK && result != Z_STREAM_END)
            refuse(name, "damaged: its frames cannot be decompressed");
        const std::size_t out = sizeof chunk - z.avail_out;
        // Checked before inserting, so records never grows past recordBytes.
        if (records.size() + out > h.recordBytes)
            refuse(name, "damaged: its frames are longer than its header says");
        records.insert(records.end(), chunk, chunk + out);
    } while (result != Z_STREAM_END);
    // Refuses a stream that inflates to fewer bytes than recordBytes, or that ends with packed
    // bytes still unread.
    if (records.size() != h.recordBytes || z.avail_in != 0)
        refuse(name, "damaged: its frames are not the size its header says");
    return records;
}

} // namespace

ReplayFile ReplayFile::read(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        throw Quarn::Errors::Fatal("%s: cannot open the replay: %s", path.c_str(), std::strerror(errno));
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> owner(f, &std::fclose);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t got = 0;
    // Reads in chunks and stops as soon as the total passes the limit, so an oversized file is
    // never read whole.
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
        // Compressed records never outgrow their inflated size, which is bounded.
        if (bytes.size() > s_MaxRecordBytes + ReplayHeader::s_Size)
            refuse(path, "larger than any replay");
    }
    // fread returns 0 both at end of file and on an error; ferror tells the two apart.
    if (std::ferror(f))
        throw Quarn::Errors::Fatal("%s: cannot read the replay: %s", path.c_str(), std::strerror(errno));
    return parse(path, bytes.data(), bytes.size());
}

ReplayHeader ReplayFile::readHeader(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        throw Quarn::Errors::Fatal("%s: cannot open the replay: %s", path.c_str(), std::strerror(errno));
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> owner(f, &std::fclose);
    // The header's checks weigh its sizes against the whole file's, of which only the
    // header's bytes are read.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    std::uint8_t bytes[ReplayHeader::s_Size];
    // Reads at most s_Size bytes. parseHeader gets the file's whole size but reads only offsets
    // below s_Size, and only once its size checks have passed.
    const std::size_t wanted = size < 0 ? 0 : std::min(sizeof bytes, static_cast<std::size_t>(size));
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0 || std::fread(bytes, 1, wanted, f) != wanted)
        throw Quarn::Errors::Fatal("%s: cannot read the replay: %s", path.c_str(), std::strerror(errno));
    return parseHeader(path, bytes, static_cast<std::size_t>(size));
}

ReplayFile ReplayFile::parse(const std::string& name, const std::uint8_t* data, std::size_t size) {
    ReplayFile file;
    file.m_Header = parseHeader(name, data, size);
    // parseHeader has already checked that this value lies between s_Size and size.
    const std::size_t headerSize = static_cast<std::size_t>(getLittle(data + 12, 4));
    file.m_Records = inflateRecords(name, file.m_Header, data + headerSize);
    // Every frame decoded once, so that a file that reads plays to its end.
    Cursor cursor(file);
    ReplayFrame frame;
    std::vector<ReplaySound> sounds;
    std::uint32_t frames = 0;
    std::int64_t lastTime = 0;
    // Any Fatal from decoding is thrown again with the file's name and the frame's 1-based number;
    // a fault in the third frame reads "frame 3".
    try {
        while (cursor.next(frame, sounds)) {
            // Times may repeat but must never go backwards.
            if (frame.timeMs < lastTime)
                throw Quarn::Errors::Fatal("a frame earlier than the one before");
            lastTime = frame.timeMs;
            ++frames;
        }
    } catch (const Quarn::Errors::Fatal& fault) {
        throw Quarn::Errors::Fatal("%s: damaged: frame %u: %s", name.c_str(), frames + 1, fault.what());
    }
    // The count must equal the header's, and a file with no frame is refused even when its header
    // says 0.
    if (frames != file.m_Header.frameCount)
        throw Quarn::Errors::Fatal("%s: damaged: %u frames where its header says %u", name.c_str(), frames,
                                   file.m_Header.frameCount);
    if (frames == 0)
        refuse(name, "holds no frame");
    return file;
}

bool ReplayFile::Cursor::next(ReplayFrame& frame, std::vector<ReplaySound>& sounds) {
    // Sound records gather here until the next frame record, so each frame carries the sounds
    // recorded before it.
    sounds.clear();
    const std::vector<std::uint8_t>& records = m_File->m_Records;
    while (m_At < records.size()) {
        ReplayBytes::Reader in(records.data() + m_At, records.size() - m_At);
        std::uint64_t kind = 0, length = 0;
        // The length must fit in what is left, so the payload lies wholly inside the records.
        if (!in.getUnsigned(kind) || !in.getUnsigned(length) || length > in.left())
            throw Quarn::Errors::Fatal("a record cut short");
        const std::uint8_t* payload = in.at();
        // m_At moves past the whole record before its kind is looked at, so a record of an unknown
        // kind is skipped by its length.
        m_At = static_cast<std::size_t>(payload - records.data()) + static_cast<std::size_t>(length);
        if (kind == ReplayRecordFrame) {
            // decode returns "" on success, or otherwise a description of what is wrong.
            const std::string fault = m_Codec.decode(payload, static_cast<std::size_t>(length), frame);
            if (!fault.empty())
                throw Quarn::Errors::Fatal("%s", fault.c_str());
            return true;
        }
        if (kind == ReplayRecordSound) {
            ReplayBytes::Reader sound(payload, static_cast<std::size_t>(length));
            std::uint64_t which = 0;
            ReplaySound s;
            // which is checked against s_GameSoundCount before it is cast to GameSound.
            if (!sound.getUnsigned(which) || which >= static_cast<std::uint64_t>(s_GameSoundCount) ||
                !sound.getSigned(s.timeMs))
                throw Quarn::Errors::Fatal("a sound record that names no sound");
            s.sound = static_cast<GameSound>(which);
            sounds.push_back(s);
        }
        // Kinds of later versions are passed over.
    }
    // Returns false once the records run out. Sounds recorded after the last frame remain in
    // `sounds`.
    return false;
}
