#pragma once

#include <string>

namespace Quarn {
namespace Platform {

class ProgramCache;

/// Internal to the device: copies the back buffer's picture into a framebuffer of another
/// size, scaled to fit with its aspect kept and black bars around it (see Letterbox). At 1:1
/// the copy is an exact pixel copy; at other scales the picture is drawn as one textured
/// rectangle, which the software rasteriser does in about two thirds of the time of a
/// scaling blit.
class LetterboxCopy {
public:
    /// The picture: a texture of width x height pixels, top row first, also attached
    /// as colour 0 of `readFramebuffer` (used for the 1:1 copy).
    struct Picture {
        unsigned texture, readFramebuffer;
        int width, height;
    };

    /// Compiles the program of the scaled copy (or takes it from `cache`). On failure returns
    /// false with the GL compiler's log in `log`. Needs a current GL context.
    bool build(std::string& log, const ProgramCache* cache = nullptr);
    /// Copies `picture` into `drawFramebuffer` of targetWidth x targetHeight with black bars
    /// (after build). `bottomRowFirst`: the target keeps its bottom row first, as a window
    /// does, so the picture is turned upright on the way. Leaves the framebuffers unbound and
    /// the texture, sampler, program and vertex array bindings as they were; changes the
    /// viewport, blending, depth test, culling, polygon offset and colour mask (the device
    /// sets those before each draw).
    void copy(const Picture& picture, unsigned drawFramebuffer, int targetWidth, int targetHeight,
              bool bottomRowFirst);
    /// Frees the GL objects (call with the context current).
    void destroy();

private:
    void drawScaled(const Picture& picture, int x, int y, int width, int height, bool nearest,
                    bool bottomRowFirst);

    unsigned m_Program = 0, m_VertexArray = 0, m_Sampler = 0;
    int m_UpsideDown = -1;
};

} // namespace Platform
} // namespace Quarn
