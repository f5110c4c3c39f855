/*
 * Reads and writes files as raw bytes. ibinstream records the file size once at open, so
 * remaining() can compare it with the read position and readBytes can refuse a read that would run
 * past the end.
 */
#include "CppHelpers/BinaryStream.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "binary streams move raw little-endian bytes");

namespace Quarn {
namespace CppHelpers {

void ibinstream::open(const std::string& fileName) {
    m_FileName = fileName;
    m_File.open(fileName, std::ios::binary | std::ios::in);
    m_Size = 0;
    if (m_File.is_open()) {
        m_File.seekg(0, std::ios::end);
        m_Size = static_cast<std::uint64_t>(m_File.tellg());
        m_File.seekg(0, std::ios::beg);
    }
}

std::uint64_t ibinstream::remaining() {
    if (!m_File.good())
        return 0;
    std::streamoff position = m_File.tellg();
    if (position < 0)
        return 0;
    return m_Size - static_cast<std::uint64_t>(position);
}

bool ibinstream::readBytes(void* destination, std::size_t n) {
    if (n == 0)
        return m_File.good();
    // Checking first keeps a short read from half-filling the destination. In a 10-byte file at
    // position 8, a 4-byte read fails here and sets failbit, so every later read and remaining()
    // see a bad stream.
    if (!m_File.good() || remaining() < n) {
        m_File.setstate(std::ios::failbit);
        return false;
    }
    m_File.read(static_cast<char*>(destination), static_cast<std::streamsize>(n));
    return static_cast<std::size_t>(m_File.gcount()) == n;
}

void obinstream::open(const std::string& fileName) {
    m_File.open(fileName, std::ios::binary | std::ios::out | std::ios::trunc);
}

void obinstream::writeBytes(const void* source, std::size_t n) {
    m_File.write(static_cast<const char*>(source), static_cast<std::streamsize>(n));
}

} // namespace CppHelpers
} // namespace Quarn
