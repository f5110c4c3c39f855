/*
 * Writes integers into byte vectors in base-128 groups, with signed values zigzag-folded first.
 * Reader reads them back from a bounded buffer and moves its position only when a whole value was
 * read.
 */
#include "game/ReplayBytes.h"

namespace ReplayBytes {

namespace {
constexpr int s_MaxGroups = 10;
} // namespace

void putUnsigned(std::vector<std::uint8_t>& out, std::uint64_t value) {
    // For example, 300 becomes 0xAC 0x02: the low seven bits with the top bit set, then 300 >> 7 =
    // 2.
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

void putSigned(std::vector<std::uint8_t>& out, std::int64_t value) {
    const std::uint64_t bits = static_cast<std::uint64_t>(value);
    // For example, -1 becomes 1 and 2 becomes 4.
    putUnsigned(out, (bits << 1) ^ (value < 0 ? ~std::uint64_t{0} : 0));
}

bool Reader::getUnsigned(std::uint64_t& value) {
    std::uint64_t result = 0;
    const std::uint8_t* p = m_At;
    for (int group = 0; group < s_MaxGroups && p < m_End; ++group) {
        const std::uint8_t byte = *p++;
        result |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * group);
        if ((byte & 0x80) == 0) {
            // The position moves only on success, so a failed read leaves the reader where it was.
            m_At = p;
            value = result;
            return true;
        }
    }
    return false;
}

bool Reader::getSigned(std::int64_t& value) {
    std::uint64_t folded = 0;
    if (!getUnsigned(folded))
        return false;
    // Unfolds the zigzag: the xor mask is all ones for odd values. For example, 3 gives 1 ^ ~0 =
    // -2.
    value = static_cast<std::int64_t>((folded >> 1) ^ (~(folded & 1) + 1));
    return true;
}

bool Reader::skip(std::size_t n) {
    // Checked against left(), so no pointer is ever formed past the end.
    if (n > left())
        return false;
    m_At += n;
    return true;
}

} // namespace ReplayBytes
