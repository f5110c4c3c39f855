#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <type_traits>

namespace Quarn {
namespace CppHelpers {

/// Binary input file: element reads move raw little-endian bytes, no padding or tags.
/// Like a standard stream it enters a failure state at the end of the data; a failed read
/// leaves its destination unchanged.
class ibinstream {
public:
    ibinstream() = default;
    explicit ibinstream(const std::string& fileName) { open(fileName); }

    /// Opens for binary reading; check isOpen() (or good()) afterwards.
    void open(const std::string& fileName);
    void close() { m_File.close(); }
    bool isOpen() const { return m_File.is_open(); }
    bool good() const { return m_File.good(); }
    const std::string& fileName() const { return m_FileName; }
    /// Bytes between the read position and the end of the file (0 after a failure).
    std::uint64_t remaining();

    /// Reads n raw bytes; returns false (destination untouched) when fewer are left.
    bool readBytes(void* destination, std::size_t n);

    template <typename T, typename = std::enable_if_t<std::is_arithmetic<T>::value>>
    ibinstream& operator>>(T& value) {
        T temporary;
        if (readBytes(&temporary, sizeof(T)))
            value = temporary;
        return *this;
    }

private:
    std::ifstream m_File;
    std::string m_FileName;
    std::uint64_t m_Size = 0;
};

/// Binary output file: element writes move raw little-endian bytes, no padding or tags.
class obinstream {
public:
    obinstream() = default;
    explicit obinstream(const std::string& fileName) { open(fileName); }

    /// Opens for binary writing, truncating; check isOpen() afterwards.
    void open(const std::string& fileName);
    void close() { m_File.close(); }
    bool isOpen() const { return m_File.is_open(); }
    bool good() const { return m_File.good(); }

    void writeBytes(const void* source, std::size_t n);

    template <typename T, typename = std::enable_if_t<std::is_arithmetic<T>::value>>
    obinstream& operator<<(const T& value) {
        writeBytes(&value, sizeof(T));
        return *this;
    }

private:
    std::ofstream m_File;
};

} // namespace CppHelpers
} // namespace Quarn
