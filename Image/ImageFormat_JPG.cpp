#include "Image/ImageFormat_JPG.h"

#include "Image/ImageFormatRegistration.h"
#include "Image/Image_generic.h"
#include "System/Fatal.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

// The codes of the messages handled below; it needs jpeglib.h first.
#include <jerror.h>

namespace Quarn {
namespace Image {

namespace {

ImageFormatRegistration<ImageFormat_JPG> s_Registration;

// The largest picture loaded: 512 MiB of RGB pixels (about 179 million, 16384 x 10922 say).
// A header of a few bytes may claim up to 65500 x 65500 pixels; only what the picture would
// take in memory, not the size of the file, tells a real picture from a bomb, since a valid
// flat or arithmetic-coded picture can take thousands of pixels per byte.
const std::uint64_t s_MaxPictureBytes = std::uint64_t(512) << 20;
// The decoder's own whole-picture buffers (progressive and multi-scan files) get the same limit.
const long s_MaxDecoderBytes = 512L << 20;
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

[[noreturn]] void stop(j_common_ptr cinfo, const char* why) {
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(errors->message, sizeof(errors->message), "%s", why);
    std::longjmp(errors->jump, 1);
}

void onError(j_common_ptr cinfo) {
    // Without a backing store the decoder gives up where its buffers would pass the limit.
    if (cinfo->err->msg_code == JERR_NO_BACKING_STORE) {
        char why[64];
        std::snprintf(why, sizeof(why), "the decoder would need more than %ld MiB", s_MaxDecoderBytes >> 20);
        stop(cinfo, why);
    }
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

bool isRestartMarker(int marker) {
    return marker >= JPEG_RST0 && marker < JPEG_RST0 + 8;
}

// Warnings (damaged but readable data) are not printed and the picture still loads, except
// when the data runs out: the file ends, or a scan's coded data ends at a marker other than a
// restart (after a damaged restart interval the decoder picks up at the next one). Past that
// point the decoder would make up the rest of the picture however large the header says it
// is. Arithmetic coding may end its data early by design and never warns.
void onWarning(j_common_ptr cinfo, int level) {
    if (level >= 0)
        return;
    const int code = cinfo->err->msg_code;
    const int marker = reinterpret_cast<j_decompress_ptr>(cinfo)->unread_marker;
    if (code == JWRN_JPEG_EOF || (code == JWRN_HIT_MARKER && !isRestartMarker(marker)))
        stop(cinfo, "the data ends before the picture does");
}

void onMessage(j_common_ptr) {}

void onProgress(j_common_ptr cinfo) {
    j_decompress_ptr decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > s_MaxScans) {
        char why[64];
        std::snprintf(why, sizeof(why), "more than %d scans", s_MaxScans);
        stop(cinfo, why);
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
    s->cinfo.mem->max_memory_to_use = s_MaxDecoderBytes;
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

[[noreturn]] void corrupted(const std::string& fileName, const char* why) {
    throw Errors::Fatal("ImageFormat_JPG::load - corrupted JPEG file (%s): %s", fileName.c_str(), why);
}

void checkSize(const Session& s, const std::string& fileName) {
    const jpeg_decompress_struct& cinfo = s.cinfo;
    if (cinfo.output_width == 0 || cinfo.output_height == 0)
        corrupted(fileName, "the picture has no pixels");
    const std::uint64_t bytes = std::uint64_t(cinfo.output_width) * cinfo.output_height * 3;
    if (bytes > s_MaxPictureBytes)
        throw Errors::Fatal(
            "ImageFormat_JPG::load - %u x %u pixels take more than the %d MiB a picture may (%s)",
            cinfo.output_width, cinfo.output_height, static_cast<int>(s_MaxPictureBytes >> 20),
            fileName.c_str());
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
    session->errors.base.emit_message = onWarning;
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
