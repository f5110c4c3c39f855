#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ImageFixtures {

/// A file in the test temporary folder, removed when the object goes.
class TempFile {
public:
    explicit TempFile(const std::string& name);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return m_Path; }

private:
    std::string m_Path;
};

/// Writes a PNG with libpng exactly as described: any bit depth and colour type; the bytes
/// are whole rows as libpng expects them (for a palette image, `palette` gives its entries).
void writePng(const std::string& path, int w, int h, int bitDepth, int colorType,
              const std::vector<std::uint8_t>& rowBytes, int paletteEntries = 0, bool interlaced = false);

/// How writeJpeg codes the picture.
enum class JpegCoding { Baseline, BaselineRestartEveryRow, Arithmetic, ArithmeticProgressive };

/// Writes a JPEG with libjpeg from 1 (grey) or 3 (RGB) component samples.
void writeJpeg(const std::string& path, int w, int h, int components,
               const std::vector<std::uint8_t>& samples, int quality = 95,
               JpegCoding coding = JpegCoding::Baseline);

/// The whole content of a file.
std::vector<std::uint8_t> readBytes(const std::string& path);
/// Writes bytes to a file, replacing it.
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace ImageFixtures
