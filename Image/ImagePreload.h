#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quarn {
namespace Image {

class Image;

/// Pictures read ahead on a thread of their own, so that decoding them overlaps start-up work
/// that waits on other things (opening the window, loading the graphics driver). The one
/// who asks for a picture later gets exactly what reading it then would have given: the
/// picture, or the error, thrown at that moment.
class ImagePreload {
public:
    /// Reads `files` one after the other with `read` on a background thread. Files already
    /// waiting are not read twice.
    static void start(const std::vector<std::string>& files, std::function<Image*(const std::string&)> read);
    /// When `file` was given to start() and not taken yet: waits until it has been read and
    /// returns it (the caller owns it) or throws its error. Null for any other file.
    static std::unique_ptr<Image> take(const std::string& file);
};

} // namespace Image
} // namespace Quarn
