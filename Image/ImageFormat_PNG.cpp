/*
 * Reads and writes 8-bit greyscale, RGB and RGBA PNG files through libpng. Each group of libpng
 * calls runs in its own small helper with a setjmp, so an error jumps back into that helper, which
 * returns false, and its caller then throws Fatal. ReadSession holds the file and the read
 * structures for a whole load. load checks the header before it allocates the image, then decodes
 * the rows directly into the image's pixel memory. save writes a new file and removes it again if
 * anything fails.
 */
#include "Image/ImageFormat_PNG.h"

#include "Image/ImageFormatRegistration.h"
#include "Image/Image_generic.h"
#include "System/Fatal.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace Quarn {
namespace Image {

namespace {

ImageFormatRegistration<ImageFormat_PNG> s_Registration;

// Pictures larger than this on either side are refused before anything is allocated.
const std::uint32_t s_MaxSide = 16384;
// Deflate cannot expand data by more than about 1032 to 1, so the decoded rows of a PNG are
// never larger than that multiple of the file; anything claiming more is damaged.
const std::uint64_t s_MaxDeflateRatio = 1032;

// libpng reports errors through a callback that must not return; it jumps back to the
// setjmp of the function that called into libpng. Those functions hold only trivial locals,
// so no C++ object is ever skipped by the jump; the Fatal is thrown after they return.
void onPngError(png_structp png, png_const_charp) {
    // Jumps to the setjmp of whichever read or write helper is running; the message is dropped and
    // that helper returns false.
    png_longjmp(png, 1);
}
// Warnings are ignored, and reading or writing goes on.
void onPngWarning(png_structp, png_const_charp) {}

bool readHeader(png_structp png, png_infop info, std::FILE* file) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    // A header whose width or height exceeds s_MaxSide then fails inside png_read_info through
    // onPngError.
    png_set_user_limits(png, s_MaxSide, s_MaxSide);
    png_read_info(png, info);
    return true;
}

bool prepareRows(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Setting this lets png_read_image de-interlace; png_read_update_info must follow all
    // transform settings so that the row size and channel count reflect them.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool readRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Fills every row in one call, so rows must already point at h buffers of the updated row size
    // each.
    png_read_image(png, rows);
    return true;
}

bool writePng(png_structp png, png_infop info, std::FILE* file, png_uint_32 w, png_uint_32 h, int colorType,
              png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    // Always 8 bits per channel, no interlacing, and default compression and filtering.
    png_set_IHDR(png, info, w, h, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// The file and libpng's read structures, released together whatever happens.
class ReadSession {
public:
    explicit ReadSession(std::FILE* file) : m_File(file) {
        m_Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
        // No info struct is made without a read struct, and ready reports false if either is
        // missing.
        m_Info = m_Png ? png_create_info_struct(m_Png) : nullptr;
    }
    ~ReadSession() {
        // libpng gets null in place of any structure that was never created.
        png_destroy_read_struct(m_Png ? &m_Png : nullptr, m_Info ? &m_Info : nullptr, nullptr);
        std::fclose(m_File);
    }
    ReadSession(const ReadSession&) = delete;
    ReadSession& operator=(const ReadSession&) = delete;

    bool ready() const { return m_Info != nullptr; }
    png_structp png() const { return m_Png; }
    png_infop info() const { return m_Info; }
    std::FILE* file() const { return m_File; }

private:
    std::FILE* m_File;
    png_structp m_Png = nullptr;
    png_infop m_Info = nullptr;
};

std::uint64_t fileSize(std::FILE* file) {
    struct stat status {};
    // Gives 0 when the size cannot be read, which makes checkHeader refuse every picture as too
    // large.
    return fstat(fileno(file), &status) == 0 && status.st_size > 0
               ? static_cast<std::uint64_t>(status.st_size)
               : 0;
}

Image* makeImage(int channels, int w, int h) {
    // Counts other than 1 and 3 give RGBA; checkHeader has already limited them to 1, 3 or 4.
    switch (channels) {
    case 1:
        return new ImageL8(w, h);
    case 3:
        return new ImageRGB(w, h);
    default:
        return new ImageRGBA(w, h);
    }
}

[[noreturn]] void corrupted(const std::string& fileName) {
    throw Errors::Fatal("ImageFormat_PNG::load - corrupted PNG file (%s)", fileName.c_str());
}

// Checks what the header announces before any pixel memory is allocated.
void checkHeader(const ReadSession& session, const std::string& fileName) {
    png_uint_32 w = png_get_image_width(session.png(), session.info());
    png_uint_32 h = png_get_image_height(session.png(), session.info());
    int depth = png_get_bit_depth(session.png(), session.info());
    int colorType = png_get_color_type(session.png(), session.info());
    int channels = png_get_channels(session.png(), session.info());
    if (w == 0 || h == 0)
        corrupted(fileName);
    // No transform turns wider samples into bytes, so only 8-bit samples fit the
    // one-byte-per-component images.
    if (depth != 8)
        throw Errors::Fatal("ImageFormat_PNG::load - unsupported bit depth (%d bit in %s)", depth,
                            fileName.c_str());
    // A palette picture reports one channel, but its bytes are palette indices, not grey levels.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        throw Errors::Fatal("ImageFormat_PNG::load - palette not supported (%s)", fileName.c_str());
    if (channels != 1 && channels != 3 && channels != 4)
        throw Errors::Fatal("ImageFormat_PNG::load - unsupported number of components (%d components in %s)",
                            channels, fileName.c_str());
    // Each decoded row is one filter byte plus its pixel bytes, e.g. 100 x 50 RGB needs 50 x 301 =
    // 15050 bytes, so a file of 14 bytes or less that claims that size is refused.
    std::uint64_t decoded = static_cast<std::uint64_t>(h) * (static_cast<std::uint64_t>(w) * channels + 1);
    if (decoded > s_MaxDeflateRatio * fileSize(session.file()))
        corrupted(fileName);
}

} // namespace

Image* ImageFormat_PNG::load(const std::string& fileName) {
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        throw Errors::Fatal("ImageFormat_PNG::load - cannot open %s", fileName.c_str());
    ReadSession session(file);
    // Failing to allocate either libpng structure is reported as a corrupted file as well.
    if (!session.ready() || !readHeader(session.png(), session.info(), file))
        corrupted(fileName);
    checkHeader(session, fileName);
    if (!prepareRows(session.png(), session.info()))
        corrupted(fileName);
    // Read after png_read_update_info, so these are the values decoding will actually produce.
    int w = static_cast<int>(png_get_image_width(session.png(), session.info()));
    int h = static_cast<int>(png_get_image_height(session.png(), session.info()));
    int channels = png_get_channels(session.png(), session.info());
    // Each row must fill exactly w x channels bytes of the image; otherwise the rows decoded into
    // it would overlap or run past its end.
    if (png_get_rowbytes(session.png(), session.info()) != static_cast<png_size_t>(w) * channels)
        corrupted(fileName);

    // Rows are decoded straight into the image: its pixels are whole rows of bytes.
    std::unique_ptr<Image> image(makeImage(channels, w, h));
    std::vector<png_bytep> rows(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[y] = static_cast<png_bytep>(image->raw()) + static_cast<std::size_t>(y) * w * channels;
    if (!readRows(session.png(), rows.data()))
        corrupted(fileName);
    return image.release();
}

void ImageFormat_PNG::save(const std::string& fileName, const Image& image) {
    int colorType;
    // The concrete image type picks the colour type; no other pixel layout is written.
    if (dynamic_cast<const ImageRGB*>(&image))
        colorType = PNG_COLOR_TYPE_RGB;
    else if (dynamic_cast<const ImageRGBA*>(&image))
        colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    else if (dynamic_cast<const ImageL8*>(&image))
        colorType = PNG_COLOR_TYPE_GRAY;
    else
        throw Errors::Fatal(
            "ImageFormat_PNG::save - PNG plugin only supports RGB, RGBA, L8 images (while saving '%s')",
            fileName.c_str());

    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (file == nullptr)
        throw Errors::Fatal("Unable to save %s", fileName.c_str());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;

    std::size_t rowBytes = static_cast<std::size_t>(image.w()) * image.numComp();
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.h()));
    // The rows have libpng's non-const pointer type, so the read-only pixels are cast to it for
    // png_write_image.
    png_bytep base = static_cast<png_bytep>(const_cast<void*>(image.raw()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = base + y * rowBytes;
    // A missing info struct or an empty picture skips writing and takes the same failure path
    // after cleanup.
    bool written = info != nullptr && image.w() > 0 && image.h() > 0 &&
                   writePng(png, info, file, static_cast<png_uint_32>(image.w()),
                            static_cast<png_uint_32>(image.h()), colorType, rows.data());
    // Runs whether or not writing succeeded, so the structures are always released before the file
    // is closed.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose flushes buffered data, so a failed close also counts as a failed save.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        // A half-written picture would only fail later, further from its cause.
        std::remove(fileName.c_str());
        throw Errors::Fatal("Unable to save %s", fileName.c_str());
    }
}

} // namespace Image
} // namespace Quarn
