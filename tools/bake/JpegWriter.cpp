/*
 * Writes a 3-channel picture to a JPEG file through libjpeg's compressor, one scanline at a time
 * from the picture's rows.
 */
#include "tools/bake/JpegWriter.h"

#include "System/Fatal.h"

#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace Quarn {
namespace Bake {

void writeJpeg(const std::string& path, const Picture& picture, int quality) {
    if (picture.channels() != 3)
        throw Errors::Fatal("writeJpeg - '%s' needs an RGB picture, got %d channels", path.c_str(),
                            picture.channels());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw Errors::Fatal("writeJpeg - cannot create '%s'", path.c_str());

    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(picture.width());
    info.image_height = static_cast<JDIMENSION>(picture.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space and component count must be set
    // before it is called.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes non-const row pointers but only reads from them; each row is the picture's
        // bytes starting at column 0.
        JSAMPROW row = const_cast<JSAMPROW>(picture.at(0, static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The stream's error flag must be read before fclose ends the stream, and a failure of either
    // throws.
    bool failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0 || failed)
        throw Errors::Fatal("writeJpeg - error while writing '%s'", path.c_str());
}

} // namespace Bake
} // namespace Quarn
