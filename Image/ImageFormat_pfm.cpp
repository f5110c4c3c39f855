/*
 * Reads and writes portable float maps with stdio. load checks the type line with readTypeLine and
 * reads width, height and scale as whitespace-separated text fields. It then compares the
 * announced pixel bytes with what fstat says is left, and readPixels fills the image bottom row
 * first, reversing each float's bytes when the scale is non-negative. save writes a little-endian
 * header and the rows in reverse order. The File wrapper closes the stream on every path,
 * including throws.
 */
#include "Image/ImageFormat_pfm.h"

#include "Image/ImageFormatRegistration.h"
#include "Image/Image_generic.h"
#include "System/Fatal.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace Quarn {
namespace Image {

namespace {

ImageFormatRegistration<ImageFormat_pfm> s_Registration;

// Longest header field accepted; a longer run of non-space characters fails readField and so the
// whole header.
const std::size_t s_MaxFieldLength = 1024;

// The file, closed whatever happens.
class File {
public:
    File(const std::string& name, const char* mode) : m_File(std::fopen(name.c_str(), mode)) {}
    ~File() {
        if (m_File != nullptr)
            std::fclose(m_File);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    std::FILE* get() const { return m_File; }
    /// Closes now; false when buffered data could not be written.
    bool close() {
        bool closed = std::fclose(m_File) == 0;
        // Set to null so that the destructor does not close the stream a second time.
        m_File = nullptr;
        return closed;
    }

private:
    std::FILE* m_File;
};

// One whitespace-separated header field of at most s_MaxFieldLength characters; the single
// whitespace character that ends it is consumed, as the binary data starts right after it.
bool readField(std::FILE* file, std::string& field) {
    int c;
    // Skips leading whitespace, which also eats the "\n" left over when the type line ended in
    // "\r\n".
    do
        c = std::fgetc(file);
    while (c != EOF && std::isspace(c));
    field.clear();
    while (c != EOF && !std::isspace(c)) {
        // Fails once 1024 characters are stored and yet another non-space character follows.
        if (field.size() == s_MaxFieldLength)
            return false;
        field.push_back(static_cast<char>(c));
        c = std::fgetc(file);
    }
    // False at end of file before any character, so a header cut short fails.
    return !field.empty();
}

bool parseInt(const std::string& text, int& value) {
    char* end = nullptr;
    // Reset so that only an ERANGE from this call is seen; trailing characters ("12x") and values
    // outside int are rejected as well.
    errno = 0;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool parseScale(const std::string& text, float& value) {
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    // Trailing characters, infinities and NaN are rejected; only the sign of the scale is used by
    // load.
    return *end == '\0' && std::isfinite(value);
}

std::uint64_t bytesLeft(std::FILE* file) {
    struct stat status {};
    long position = std::ftell(file);
    // Any failure returns 0, so any positive pixel size then counts as truncated.
    if (fstat(fileno(file), &status) != 0 || position < 0 || status.st_size < position)
        return 0;
    return static_cast<std::uint64_t>(status.st_size - position);
}

void swapBytes(float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t bits;
        // memcpy moves the bits between float and integer without accessing the float through a
        // uint32_t pointer.
        std::memcpy(&bits, &values[i], sizeof(bits));
        bits = __builtin_bswap32(bits);
        std::memcpy(&values[i], &bits, sizeof(bits));
    }
}

[[noreturn]] void headerError() {
    throw Errors::Fatal("ImageFormat_pfm - error reading file header");
}

// Reads the type line and returns the component count.
int readTypeLine(std::FILE* file, const std::string& fileName) {
    unsigned char type[3] = {};
    // Needs exactly "PF" or "Pf" followed by a newline or carriage return; fewer than 3 bytes also
    // fails.
    bool isPfm = std::fread(type, 1, 3, file) == 3 && type[0] == 'P' && (type[1] == 'F' || type[1] == 'f') &&
                 (type[2] == '\n' || type[2] == '\r');
    if (!isPfm)
        throw Errors::Fatal("ImageFormat_pfm::load - '%s' does not appear to be in PFM format",
                            fileName.c_str());
    return type[1] == 'F' ? 3 : 1;
}

void readPixels(std::FILE* file, Image& image, bool bigEndian, const std::string& fileName) {
    std::size_t rowFloats = static_cast<std::size_t>(image.w()) * image.numComp();
    float* pixels = static_cast<float*>(image.raw());
    // The file holds the bottom row first; row 0 of an image is the top.
    for (int fileRow = 0; fileRow < image.h(); ++fileRow) {
        // With h = 3, file rows 0, 1 and 2 land in image rows 2, 1 and 0; each row is w x numComp
        // contiguous floats read straight into the image.
        float* row = pixels + rowFloats * (image.h() - 1 - fileRow);
        if (std::fread(row, sizeof(float), rowFloats, file) != rowFloats)
            throw Errors::Fatal("ImageFormat_pfm::load - cannot read the pixels of '%s'", fileName.c_str());
        if (bigEndian)
            swapBytes(row, rowFloats);
    }
}

} // namespace

Image* ImageFormat_pfm::load(const std::string& fileName) {
    File file(fileName, "rb");
    if (file.get() == nullptr)
        throw Errors::Fatal("ImageFormat_pfm::load - Sorry, cannot open file '%s'", fileName.c_str());
    int components = readTypeLine(file.get(), fileName);
    std::string field;
    int w = 0, h = 0;
    float scale = 0.0f;
    if (!readField(file.get(), field) || !parseInt(field, w) || !readField(file.get(), field) ||
        !parseInt(field, h) || !readField(file.get(), field) || !parseScale(field, scale))
        headerError();
    // Needed because parseInt accepts zero and negative numbers.
    if (w <= 0 || h <= 0)
        throw Errors::Fatal("ImageFormat_pfm::load - invalid size %d x %d in '%s'", w, h, fileName.c_str());
    std::uint64_t needed =
        static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * components * sizeof(float);
    // Measured from the current position, just past the character that ended the scale field.
    std::uint64_t left = bytesLeft(file.get());
    if (needed > left)
        throw Errors::Fatal(
            "ImageFormat_pfm::load - '%s' is truncated (%d x %d x %d floats need %llu bytes, %llu "
            "left)",
            fileName.c_str(), w, h, components, static_cast<unsigned long long>(needed),
            static_cast<unsigned long long>(left));
    std::unique_ptr<Image> image(components == 3 ? static_cast<Image*>(new ImageFloat3(w, h))
                                                 : static_cast<Image*>(new ImageFloat1(w, h)));
    // A scale of 0 or more means big-endian, so 1.0 swaps each float and -1.0 leaves the bytes as
    // read.
    readPixels(file.get(), *image, scale >= 0.0f, fileName);
    return image.release();
}

void ImageFormat_pfm::save(const std::string& fileName, const Image& image) {
    bool grey = dynamic_cast<const ImageFloat1*>(&image) != nullptr;
    if (!grey && dynamic_cast<const ImageFloat3*>(&image) == nullptr)
        throw Errors::Fatal(
            "ImageFormat_pfm::save - only 1- and 3-component float images can be saved ('%s')",
            fileName.c_str());
    File file(fileName, "wb");
    if (file.get() == nullptr)
        throw Errors::Fatal("ImageFormat_pfm::save - Sorry, cannot open file '%s'", fileName.c_str());
    // The scale -1 declares little-endian; the floats are written in memory order without
    // swapping.
    bool written =
        std::fprintf(file.get(), "%s\n%d %d\n-1.0000000\n", grey ? "Pf" : "PF", image.w(), image.h()) > 0;
    std::size_t rowFloats = static_cast<std::size_t>(image.w()) * image.numComp();
    const float* pixels = static_cast<const float*>(image.raw());
    // Stops at the first short write; rows go bottom first to mirror readPixels.
    for (int fileRow = 0; fileRow < image.h() && written; ++fileRow)
        written = std::fwrite(pixels + rowFloats * (image.h() - 1 - fileRow), sizeof(float), rowFloats,
                              file.get()) == rowFloats;
    // close() comes first so the stream is closed, and its flush result counted, even after a
    // failed write.
    written = file.close() && written;
    if (!written)
        throw Errors::Fatal("ImageFormat_pfm::save - cannot write '%s'", fileName.c_str());
}

} // namespace Image
} // namespace Quarn
