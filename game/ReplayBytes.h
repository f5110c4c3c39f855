#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// The replay file's integers: unsigned ones as little-endian base-128 groups of seven bits
/// (a set top bit says another group follows, at most ten groups), signed ones zigzag-folded
/// first (0, -1, 1, -2 ... become 0, 1, 2, 3 ...), so that small changes take one byte.
namespace ReplayBytes {

/// Appends value in base-128 groups.
void putUnsigned(std::vector<std::uint8_t>& out, std::uint64_t value);
/// Appends value zigzag-folded, then in base-128 groups.
void putSigned(std::vector<std::uint8_t>& out, std::int64_t value);

/// Reads integers from a bounded run of bytes, never past its end.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_At(data), m_End(data + size) {}
    /// Reads one unsigned integer; false (nothing read) when the bytes end inside it or it
    /// runs past ten groups.
    bool getUnsigned(std::uint64_t& value);
    /// Reads one signed integer, as getUnsigned.
    bool getSigned(std::int64_t& value);
    /// Skips n bytes; false when fewer are left.
    bool skip(std::size_t n);
    /// Bytes not read yet.
    std::size_t left() const { return static_cast<std::size_t>(m_End - m_At); }
    /// The next byte to read.
    const std::uint8_t* at() const { return m_At; }

private:
    const std::uint8_t* m_At;
    const std::uint8_t* m_End;
};

} // namespace ReplayBytes
