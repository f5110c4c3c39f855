/*
 * Keeps the device's back buffer and depth buffer in one of two places: the window's framebuffer
 * 0, when the drawable matches their size and its format fits, or a texture and renderbuffer of
 * their own. useWindow picks the place, asking windowFramebufferFits, which probes framebuffer 0
 * once and caches the answer. The own storage is allocated only when storeOwnBuffers is first
 * needed by an off-screen draw, read or copy. Reads and presents attach the colour texture to
 * m_ReadFramebuffer, and LetterboxCopy scales it from there into the window or a target texture.
 * useClipOrigin changes GL state only when the wanted origin differs.
 */
#include "Platform/gpu/BackBuffer.h"

#include "Platform/gpu/Surface.h"
#include "Platform/gpu/Texture.h"
#include "System/Fatal.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>

namespace Quarn {
namespace Platform {

// A failed program build throws before any GL object is made, so the destructor never runs on a
// half-built buffer.
BackBuffer::BackBuffer(UINT width, UINT height, const ProgramCache* programs)
    : m_Width(width), m_Height(height) {
    std::string log;
    if (!m_Letterbox.build(log, programs))
        throw Errors::Fatal("Device - cannot build the program that scales the picture: %s", log.c_str());
    // Depth in [0, 1] and normalised y = +1 on row 0, the top of every picture.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glGenFramebuffers(1, &m_ReadFramebuffer);
    // Rows are packed with no padding, so a read of w x h RGBA pixels fills exactly w*h*4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    GLuint colour = 0, depth = 0;
    glGenTextures(1, &colour);
    // The texture is bound on the upload unit, and unit 0 is made active again afterwards.
    // MAX_LEVEL 0 limits it to one level, so it needs no mipmaps.
    glActiveTexture(GL_TEXTURE0 + Texture::s_UploadUnit);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glActiveTexture(GL_TEXTURE0);
    glGenRenderbuffers(1, &depth);
    // Their storage comes when first needed (see storeOwnBuffers).
    D3DSURFACE_DESC desc;
    desc.Width = width;
    desc.Height = height;
    desc.Format = D3DFMT_A8R8G8B8;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    // The colour surface is backed by the texture (renderbuffer 0) and the depth surface by the
    // renderbuffer (texture 0), which is what glTexture() and glRenderbuffer() return later.
    m_Colour = new Surface(colour, 0, desc);
    desc.Format = D3DFMT_D24S8;
    desc.Usage = D3DUSAGE_DEPTHSTENCIL;
    m_Depth = new Surface(0, depth, desc);
}

BackBuffer::~BackBuffer() {
    // Drops the references that the construction's new gave; the letterbox program and the reading
    // framebuffer are deleted here too.
    m_Colour->Release();
    m_Depth->Release();
    m_Letterbox.destroy();
    glDeleteFramebuffers(1, &m_ReadFramebuffer);
}

bool BackBuffer::useWindow(int drawableWidth, int drawableHeight) {
    // Short-circuit: the window framebuffer is probed only once the size matches. Example: with a
    // 800x600 back buffer, a drawable of 800x600 that fits gives direct; a later 1024x768 gives
    // false and moved true.
    const bool direct = drawableWidth == static_cast<int>(m_Width) &&
                        drawableHeight == static_cast<int>(m_Height) && windowFramebufferFits();
    const bool moved = direct != m_IntoWindow;
    m_IntoWindow = direct;
    return moved;
}

void BackBuffer::storeOwnBuffers() {
    // Runs once; nullptr allocates storage of m_Width x m_Height without uploading any bytes.
    if (m_OwnBuffersStored)
        return;
    glActiveTexture(GL_TEXTURE0 + Texture::s_UploadUnit);
    glBindTexture(GL_TEXTURE_2D, m_Colour->glTexture());
    // Unsized, so that the driver keeps the bytes blue first as given (sized GL_RGBA8 would be
    // stored red first): the software rasteriser scales only such pictures on its fast path.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(m_Width), static_cast<GLsizei>(m_Height), 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glActiveTexture(GL_TEXTURE0);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Depth->glRenderbuffer());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(m_Width),
                          static_cast<GLsizei>(m_Height));
    m_OwnBuffersStored = true;
}

void BackBuffer::useClipOrigin(bool window) {
    // Window framebuffers keep row 0 at the bottom, so the lower-left origin keeps y = +1 at the
    // top there. The initial false matches the constructor's upper-left setting.
    if (window == m_WindowClipOrigin)
        return;
    glClipControl(window ? GL_LOWER_LEFT : GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    m_WindowClipOrigin = window;
}

bool BackBuffer::windowFramebufferFits() {
    // Tri-state cache: -1 means not asked yet, then 0 or 1.
    if (m_WindowFits >= 0)
        return m_WindowFits != 0;
    // Drains older errors, so the glGetError below reflects only these queries.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Leaves framebuffer 0 bound for both reading and drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint red = 0, green = 0, blue = 0, depthBits = 0, stencilBits = 0;
    // On an incomplete framebuffer no size is queried; the zeros make fits false.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                              GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &red);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                              GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE, &green);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                              GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, &blue);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                              &depthBits);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL,
                                              GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
    }
    // Alpha bits are not required. The window may keep none, which is why reads from it give alpha
    // 255.
    const bool fits = glGetError() == GL_NO_ERROR && red == 8 && green == 8 && blue == 8 && depthBits == 24 &&
                      stencilBits == 8;
    m_WindowFits = fits ? 1 : 0;
    return fits;
}

HRESULT BackBuffer::readPixels(Surface* surface, std::vector<std::uint8_t>& rgba) {
    // Depth surfaces and colourless (D3DFMT_NULL) targets have no colour bytes to read.
    if (surface == nullptr || surface->isDepth() || surface->isColourless())
        return D3DERR_INVALIDCALL;
    // While the frame goes into the window, the own texture may have no storage and holds nothing
    // drawn, so the window is read instead.
    if (surface == m_Colour && m_IntoWindow)
        return readWindow(rgba);
    if (surface == m_Colour)
        storeOwnBuffers();
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_ReadFramebuffer);
    if (surface->glTexture() != 0)
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->glTexture(),
                               static_cast<GLint>(surface->level()));
    else
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  surface->glRenderbuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // The size_t cast keeps the product from overflowing UINT. For example, 1024x768 gives
    // 3,145,728 bytes.
    rgba.assign(static_cast<size_t>(desc.Width) * desc.Height * 4, 0);
    // Row 0 in GL memory is the top of the picture here, so rows come out top first.
    glReadPixels(0, 0, static_cast<GLsizei>(desc.Width), static_cast<GLsizei>(desc.Height), GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    // Texture 0 detaches whatever is at attachment 0, whether a texture or a renderbuffer was
    // attached.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Any error flag still set after the read, including earlier ones, turns into
    // D3DERR_INVALIDCALL.
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_INVALIDCALL;
}

// Reads at the back buffer's size, which equals the drawable's while m_IntoWindow holds.
HRESULT BackBuffer::readWindow(std::vector<std::uint8_t>& rgba) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    const size_t row = static_cast<size_t>(m_Width) * 4;
    rgba.assign(row * m_Height, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(m_Width), static_cast<GLsizei>(m_Height), GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    // The window's rows come bottom first: turned round, the top row leads as everywhere else.
    for (size_t top = 0, bottom = m_Height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(top * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>(bottom * row));
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_INVALIDCALL;
}

// The letterbox copy reads only the texture, so a frame drawn into the window is blitted into it
// first.
void BackBuffer::copyWindowToBackBuffer() {
    storeOwnBuffers();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_ReadFramebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Colour->glTexture(),
                           0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    const GLint w = static_cast<GLint>(m_Width), h = static_cast<GLint>(m_Height);
    // The destination's y runs from h down to 0, which flips the window's bottom-first rows into
    // the texture's top-first order at the same size.
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Leaves m_ReadFramebuffer bound for reading, which is where LetterboxCopy takes picture() from.
void BackBuffer::readFromBackBuffer() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_ReadFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Colour->glTexture(),
                           0);
}

LetterboxCopy::Picture BackBuffer::picture() const {
    return {m_Colour->glTexture(), m_ReadFramebuffer, static_cast<int>(m_Width), static_cast<int>(m_Height)};
}

bool BackBuffer::presentToWindow(int drawableWidth, int drawableHeight) {
    // Drawn into the window itself, the frame is already where the swap takes it from.
    if (m_IntoWindow)
        return false;
    // Draws into framebuffer 0's back buffer. Returning true lets Device tell RenderTargets that
    // the bindings moved.
    storeOwnBuffers();
    useClipOrigin(false);
    readFromBackBuffer();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    m_Letterbox.copy(picture(), 0, drawableWidth, drawableHeight, true);
    return true;
}

HRESULT BackBuffer::presentInto(Surface* target) {
    // The target must be backed by a texture, because it is attached with glFramebufferTexture2D
    // at its level.
    if (target == nullptr || target->isDepth() || target->glTexture() == 0)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    // After this copy, the texture holds the frame drawn into the window.
    if (m_IntoWindow)
        copyWindowToBackBuffer();
    storeOwnBuffers();
    useClipOrigin(false);
    readFromBackBuffer();
    // A framebuffer of its own: the device's drawing one may hold attachments of other sizes,
    // which would crop the copy to the smallest of them.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->glTexture(),
                           static_cast<GLint>(target->level()));
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    m_Letterbox.copy(picture(), framebuffer, static_cast<int>(desc.Width), static_cast<int>(desc.Height),
                     false);
    // The temporary framebuffer is made and deleted on every call.
    glDeleteFramebuffers(1, &framebuffer);
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_INVALIDCALL;
}

} // namespace Platform
} // namespace Quarn
