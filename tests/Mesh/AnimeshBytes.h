#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace QuarnTest {

/// Builds an .animesh file byte by byte, independently of the mesh's own writer, and
/// remembers the offsets of marked fields so that tests can corrupt them.
class AnimeshBytes {
public:
    AnimeshBytes& i32(std::int32_t v) { return raw(&v, 4); }
    AnimeshBytes& f32(float v) { return raw(&v, 4); }
    AnimeshBytes& u8(std::uint8_t v) { return raw(&v, 1); }
    AnimeshBytes& u16(std::uint16_t v) { return raw(&v, 2); }
    AnimeshBytes& str(const std::string& s) {
        i32(static_cast<std::int32_t>(s.size()));
        return raw(s.data(), s.size());
    }
    /// Sixteen floats in file order.
    AnimeshBytes& floats(std::initializer_list<float> values) {
        for (float v : values)
            f32(v);
        return *this;
    }
    AnimeshBytes& identityMatrix() { return floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}); }
    /// Remembers the current offset under `name`.
    AnimeshBytes& mark(const std::string& name) {
        m_Marks[name] = m_Bytes.size();
        return *this;
    }
    std::size_t at(const std::string& name) const { return m_Marks.at(name); }
    void patchI32(std::size_t offset, std::int32_t v) { std::memcpy(&m_Bytes[offset], &v, 4); }

    const std::vector<std::uint8_t>& bytes() const { return m_Bytes; }
    void writeTo(const std::string& path, std::size_t length) const {
        // A fresh file rather than a truncated one: rewriting a truncated file makes ext4
        // flush it to disk on close, which turns a loop of rewrites into seconds of waiting.
        std::remove(path.c_str());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(m_Bytes.data()), static_cast<std::streamsize>(length));
    }
    void writeTo(const std::string& path) const { writeTo(path, m_Bytes.size()); }

private:
    AnimeshBytes& raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        m_Bytes.insert(m_Bytes.end(), b, b + n);
        return *this;
    }

    std::vector<std::uint8_t> m_Bytes;
    std::map<std::string, std::size_t> m_Marks;
};

/// Reads a whole file as bytes.
inline std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace QuarnTest
