/*
 * Builds test image files: TempFile names a path in gtest's temporary folder and removes the file
 * when destroyed, writePng and writeJpeg encode raw samples with libpng and libjpeg under chosen
 * settings, and readBytes and writeBytes let tests damage or inspect a file's bytes. A test writes
 * a file, loads it through the code under test, and the TempFile clears it away.
 */
#include "Fixtures.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ImageFixtures {

TempFile::TempFile(const std::string& name) : m_Path(::testing::TempDir() + name) {}
TempFile::~TempFile() {
    std::remove(m_Path.c_str());
}

// rowBytes must hold h equal rows already packed for the bit depth and colour type; an 8-bit RGB
// row 3 pixels wide is 9 bytes.
void writePng(const std::string& path, int w, int h, int bitDepth, int colorType,
              const std::vector<std::uint8_t>& rowBytes, int paletteEntries, bool interlaced) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, bitDepth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(static_cast<std::size_t>(paletteEntries));
    for (int i = 0; i < paletteEntries; ++i)
        palette[i] = png_color{static_cast<png_byte>(i * 40), static_cast<png_byte>(255 - i), 7};
    if (paletteEntries > 0)
        png_set_PLTE(png, info, palette.data(), paletteEntries);
    png_write_info(png, info);
    // Interlace handling is turned on after the header is written so png_write_image emits the
    // seven passes from the full rows.
    if (interlaced)
        png_set_interlace_handling(png);
    // The stride is the byte count divided by the row count, so any remainder bytes are ignored.
    std::size_t stride = rowBytes.size() / static_cast<std::size_t>(h);
    std::vector<png_bytep> rows(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[y] = const_cast<png_bytep>(rowBytes.data()) + y * stride;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void writeJpeg(const std::string& path, int w, int h, int components,
               const std::vector<std::uint8_t>& samples, int quality, JpegCoding coding) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = components;
    // libjpeg needs the input colour space before jpeg_set_defaults, which picks its settings from
    // it.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.arith_code = coding == JpegCoding::Arithmetic || coding == JpegCoding::ArithmeticProgressive;
    // One restart marker after every row of blocks, used by tests that damage single intervals.
    cinfo.restart_in_rows = coding == JpegCoding::BaselineRestartEveryRow ? 1 : 0;
    if (coding == JpegCoding::ArithmeticProgressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are tightly packed: row y starts at y * w * components samples.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + cinfo.next_scanline * w * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the file as raw bytes; a missing file gives an empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace ImageFixtures
