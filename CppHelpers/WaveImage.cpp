#include "CppHelpers/WaveImage.h"

#include <cstdint>
#include <cstring>

namespace Quarn {
namespace CppHelpers {

namespace {

std::uint32_t littleEndian32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::string chunkName(const unsigned char* p) {
    std::string name;
    for (int i = 0; i < 4; ++i)
        name += (p[i] >= 32 && p[i] < 127) ? static_cast<char>(p[i]) : '?';
    return name;
}

} // namespace

std::string waveImageFault(const unsigned char* data, std::size_t size) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return "no RIFF WAVE header";
    const std::uint64_t end = 8 + static_cast<std::uint64_t>(littleEndian32(data + 4));
    if (end > size)
        return "the RIFF chunk declares " + std::to_string(end) + " bytes, the image has " + std::to_string(size);
    // The decoder reads on to the end of the image whatever the RIFF length says (a length of
    // 0 is common in streamed files), so every chunk up to there must fit.
    for (std::uint64_t at = 12; at + 8 <= size;) {
        const std::uint64_t length = littleEndian32(data + at + 4);
        if (at + 8 + length > size)
            return "chunk '" + chunkName(data + at) + "' declares " + std::to_string(length) + " bytes, only " +
                   std::to_string(size - at - 8) + " follow";
        at += 8 + length + (length & 1); // chunks are padded to an even length
    }
    return "";
}

} // namespace CppHelpers
} // namespace Quarn
