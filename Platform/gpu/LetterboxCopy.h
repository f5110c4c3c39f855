#pragma once

#include <string>

namespace Quarn {
namespace Platform {

class ProgramCache;

/// Internal to the device: copies the back buffer's picture into a framebuffer of another
/// size, scaled to fit with its aspect kept and black bars around it (see Letterbox). At 1:1
/// the copy is an exact pixel copy; at other scales the picture is drawn as one textured
/// rectangle, which the software rasteriser does in about two thirds of the time of a
/// scaling blit, and in less again on its fast path for such rectangles: taken when the
/// picture's texture and the target both keep their pixels as blue, green, red, alpha bytes
/// and the target has no depth buffer (so a window's copy is drawn off screen first).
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
    /// Copies `picture` into `drawFramebuffer` (0: the window's, whose draw buffer the caller
    /// has chosen) of targetWidth x targetHeight with black bars (after build). `bottomRowFirst`: the target
    /// keeps its bottom row first, as a window does, so the picture is turned upright on the way. Leaves the
    /// framebuffers unbound and the texture, sampler, program and vertex array bindings as they were; changes
    /// the viewport, blending, depth test, culling, polygon offset and colour mask (the device sets those
    /// before each draw).
    void copy(const Picture& picture, unsigned drawFramebuffer, int targetWidth, int targetHeight,
              bool bottomRowFirst);
    /// Frees the GL objects, the stage's too (call with the context current).
    void destroy();

private:
    /// A colour-only framebuffer of a window's size that the scaled picture is drawn into
    /// before it is copied to the window: the window's own framebuffer has a depth buffer,
    /// and with one attached the software rasteriser never takes its fast path for textured
    /// rectangles. Its bars stay black from one copy to the next while the picture keeps its
    /// place.
    struct Stage {
        unsigned texture = 0, framebuffer = 0;
        int width = 0, height = 0;
        int boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    };

    void copyThroughStage(const Picture& picture, unsigned drawFramebuffer, int targetWidth,
                          int targetHeight);
    /// Gives the stage targetWidth x targetHeight pixels; true when it was made anew.
    bool sizeStage(int width, int height);
    void drawScaled(const Picture& picture, int x, int y, int width, int height, bool nearest,
                    bool bottomRowFirst);

    unsigned m_Program = 0, m_VertexArray = 0, m_Sampler = 0;
    int m_UpsideDown = -1;
    Stage m_Stage;
};

} // namespace Platform
} // namespace Quarn
