#pragma once

// Shared body of the image reader fuzz targets: write the input to a scratch file, load it
// through one format, and where the format can save, check that save -> load keeps the
// pixels bit for bit.
#include "Image/Image.h"
#include "Image/ImageFormat_plugin.h"
#include "System/Fatal.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace FuzzImage {

inline std::string scratchPath(const char* name, const char* extension) {
    // Memory-backed when available: every input is written out and read back.
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/image_fuzz_" + std::to_string(getpid()) + "_" + name + "." + extension;
}

inline void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::size_t pixelBytes(const Quarn::Image::Image& image, std::size_t componentSize) {
    return static_cast<std::size_t>(image.w()) * image.h() * image.numComp() * componentSize;
}

inline int loadAndRoundTrip(Quarn::Image::ImageFormat_plugin& format, const std::uint8_t* data,
                            std::size_t size, bool canSave) {
    const std::string input = scratchPath("input", format.signature());
    const std::string saved = scratchPath("saved", format.signature());
    writeFile(input, data, size);
    std::unique_ptr<Quarn::Image::Image> image;
    try {
        image.reset(format.load(input));
    } catch (const Quarn::Errors::Fatal&) {
        return 0;
    }
    if (!canSave)
        return 0;
    std::size_t componentSize = std::string(format.signature()) == "png" ? 1 : sizeof(float);
    try {
        format.save(saved, *image);
        std::unique_ptr<Quarn::Image::Image> again(format.load(saved));
        if (again->w() != image->w() || again->h() != image->h() || again->numComp() != image->numComp() ||
            std::memcmp(again->raw(), image->raw(), pixelBytes(*image, componentSize)) != 0) {
            std::fprintf(stderr, "save -> load changed the picture\n");
            std::abort();
        }
    } catch (const Quarn::Errors::Fatal& e) {
        std::fprintf(stderr, "a loaded picture did not save and load again: %s\n", e.message());
        std::abort();
    }
    return 0;
}

} // namespace FuzzImage
