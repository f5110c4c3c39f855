#include "Image/ImageFormat_JPG.h"

#include "Image/ImageFormatRegistration.h"
#include "Image/Image_generic.h"
#include "System/Fatal.h"

#include <sys/stat.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace Quarn {
namespace Image {

namespace {

ImageFormatRegistration<ImageFormat_JPG> s_Registration;

// Pictures larger than this on either side are refused before anything is allocated.
const JDIMENSION s_MaxSide = 16384;
// Every 8 x 8 block of a Huffman-coded JPEG costs at least one bit, so a file of n bytes
// holds at most 512 n pixels (a truncated file would otherwise decode into any size).
// Arithmetic coding can go further; it gets a looser bound.
const std::uint64_t s_MaxPixelsPerByte = 512;
const std::uint64_t s_MaxPixelsPerByteArithmetic = 8192;
// Progressive files with endless scans would keep the decoder busy for nothing.
const int s_MaxScans = 1000;

// libjpeg must not return from its error callback: it jumps back to the setjmp of the
// function that called into libjpeg. Those functions hold only trivial locals, so no C++
// object is ever skipped by the jump; the Fatal is thrown after they return.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr cinfo) {
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (damaged but readable data) are not printed: the picture still loads.
void onMessage(j_common_ptr) {}

void onProgress(j_common_ptr cinfo) {
    j_decompress_ptr decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > s_MaxScans) {
        ErrorManager* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(errors->message, sizeof(errors->message), "more than %d scans", s_MaxScans);
        std::longjmp(errors->jump, 1);
    }
}

// The decoder state and the file, released together whatever happens.
struct Session {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    jpeg_progress_mgr progress;
    std::FILE* file;
};

bool readHeader(Session* s) {
    if (setjmp(s->errors.jump))
        return false;
    jpeg_create_decompress(&s->cinfo);
    s->cinfo.progress = &s->progress;
    jpeg_stdio_src(&s->cinfo, s->file);
    jpeg_read_header(&s->cinfo, TRUE);
    jpeg_calc_output_dimensions(&s->cinfo);
    return true;
}

bool readPixels(Session* s, std::uint8_t* pixels) {
    if (setjmp(s->errors.jump))
        return false;
    jpeg_start_decompress(&s->cinfo);
    std::size_t stride = static_cast<std::size_t>(s->cinfo.output_width) * 3;
    while (s->cinfo.output_scanline < s->cinfo.output_height) {
        JSAMPROW row = pixels + stride * s->cinfo.output_scanline;
        if (jpeg_read_scanlines(&s->cinfo, &row, 1) != 1) {
            std::snprintf(s->errors.message, sizeof(s->errors.message), "scanline %u cannot be read",
                          s->cinfo.output_scanline);
            return false;
        }
    }
    return true;
}

class SessionGuard {
public:
    explicit SessionGuard(Session& session) : m_Session(session) {}
    ~SessionGuard() {
        jpeg_destroy_decompress(&m_Session.cinfo);
        std::fclose(m_Session.file);
    }
    SessionGuard(const SessionGuard&) = delete;
    SessionGuard& operator=(const SessionGuard&) = delete;

private:
    Session& m_Session;
};

std::uint64_t fileSize(std::FILE* file) {
    struct stat status {};
    return fstat(fileno(file), &status) == 0 && status.st_size > 0
               ? static_cast<std::uint64_t>(status.st_size)
               : 0;
}

[[noreturn]] void corrupted(const std::string& fileName, const char* why) {
    throw Errors::Fatal("ImageFormat_JPG::load - corrupted JPEG file (%s): %s", fileName.c_str(), why);
}

void checkSize(const Session& s, const std::string& fileName) {
    const jpeg_decompress_struct& cinfo = s.cinfo;
    std::uint64_t pixels = static_cast<std::uint64_t>(cinfo.output_width) * cinfo.output_height;
    std::uint64_t perByte = cinfo.arith_code ? s_MaxPixelsPerByteArithmetic : s_MaxPixelsPerByte;
    if (cinfo.output_width == 0 || cinfo.output_height == 0 || cinfo.output_width > s_MaxSide ||
        cinfo.output_height > s_MaxSide || pixels > perByte * fileSize(s.file)) {
        char why[128];
        std::snprintf(why, sizeof(why), "%u x %u pixels cannot come from this file", cinfo.output_width,
                      cinfo.output_height);
        corrupted(fileName, why);
    }
}

} // namespace

Image* ImageFormat_JPG::load(const std::string& fileName) {
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        throw Errors::Fatal("ImageFormat_JPG::load - cannot open %s", fileName.c_str());
    auto session = std::make_unique<Session>();
    std::memset(session.get(), 0, sizeof(Session));
    session->file = file;
    session->cinfo.err = jpeg_std_error(&session->errors.base);
    session->errors.base.error_exit = onError;
    session->errors.base.output_message = onMessage;
    session->progress.progress_monitor = onProgress;
    SessionGuard guard(*session);

    if (!readHeader(session.get()))
        corrupted(fileName, session->errors.message);
    if (session->cinfo.output_components != 3)
        throw Errors::Fatal("ImageFormat_JPG::load - unsupported number of components (%d, %s)",
                            session->cinfo.output_components, fileName.c_str());
    checkSize(*session, fileName);
    std::unique_ptr<ImageRGB> image(new ImageRGB(static_cast<int>(session->cinfo.output_width),
                                                 static_cast<int>(session->cinfo.output_height)));
    if (!readPixels(session.get(), static_cast<std::uint8_t*>(image->raw())))
        corrupted(fileName, session->errors.message);
    return image.release();
}

void ImageFormat_JPG::save(const std::string&, const Image&) {
    throw Errors::Fatal("ImageFormat_JPG::save - Sorry, cannot save in JPG format (NYI)");
}

} // namespace Image
} // namespace Quarn
