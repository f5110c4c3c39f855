#pragma once

// Readers that open a file by name get the fuzz input through one scratch file per process.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace FuzzTempFile {

/// Writes the input to this process's scratch file and returns its path.
inline const char* write(const std::uint8_t* data, std::size_t size) {
    static const std::string s_Path = [] {
        char name[] = "/tmp/quarn-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            std::abort();
        close(fd);
        return std::string(name);
    }();
    std::FILE* f = std::fopen(s_Path.c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    return s_Path.c_str();
}

} // namespace FuzzTempFile
