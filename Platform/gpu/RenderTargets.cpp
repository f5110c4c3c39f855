#include "Platform/gpu/RenderTargets.h"

#include "Platform/gpu/BackBuffer.h"
#include "Platform/gpu/Surface.h"

#include <epoxy/gl.h>

namespace Quarn {
namespace Platform {

RenderTargets::RenderTargets(BackBuffer& backBuffer) : m_BackBuffer(backBuffer) {
    glGenFramebuffers(1, &m_Framebuffer);
    replaceReference(m_Targets[0], backBuffer.colour());
    replaceReference(m_Depth, backBuffer.depth());
    m_Viewport[2] = static_cast<int>(backBuffer.width());
    m_Viewport[3] = static_cast<int>(backBuffer.height());
}

RenderTargets::~RenderTargets() {
    for (Surface*& target : m_Targets)
        replaceReference(target, static_cast<Surface*>(nullptr));
    replaceReference(m_Depth, static_cast<Surface*>(nullptr));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &m_Framebuffer);
}

HRESULT RenderTargets::getRenderTarget(DWORD index, Surface** surface) const {
    if (surface == nullptr || index >= s_Count)
        return D3DERR_INVALIDCALL;
    *surface = m_Targets[index];
    if (*surface == nullptr)
        return D3DERR_NOTFOUND;
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT RenderTargets::setRenderTarget(DWORD index, Surface* surface) {
    if (index >= s_Count || (index == 0 && surface == nullptr) || (surface != nullptr && surface->isDepth()))
        return D3DERR_INVALIDCALL;
    replaceReference(m_Targets[index], surface);
    m_Changed = true;
    if (index == 0) {
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        m_Viewport[0] = m_Viewport[1] = 0;
        m_Viewport[2] = static_cast<int>(desc.Width);
        m_Viewport[3] = static_cast<int>(desc.Height);
    }
    return D3D_OK;
}

HRESULT RenderTargets::getDepthStencilSurface(Surface** surface) const {
    if (surface == nullptr)
        return D3DERR_INVALIDCALL;
    *surface = m_Depth;
    if (*surface == nullptr)
        return D3DERR_NOTFOUND;
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT RenderTargets::setDepthStencilSurface(Surface* surface) {
    if (surface != nullptr && !surface->isDepth())
        return D3DERR_INVALIDCALL;
    replaceReference(m_Depth, surface);
    m_Changed = true;
    return D3D_OK;
}

bool RenderTargets::bind() {
    if (m_BackBuffer.intoWindow() && touchesWindow())
        return bindWindow();
    m_BackBuffer.useClipOrigin(false);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    if (m_Changed) {
        if (touchesWindow())
            m_BackBuffer.storeOwnBuffers();
        attach();
        m_Changed = false;
    }
    glViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
    return m_Complete;
}

void RenderTargets::attach() {
    GLenum buffers[s_Count];
    for (int n = 0; n < s_Count; ++n) {
        Surface* s = m_Targets[n];
        GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(n);
        if (s == nullptr || s->isColourless())
            glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
        else if (s->glTexture() != 0)
            glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, s->glTexture(),
                                   static_cast<GLint>(s->level()));
        else
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, s->glRenderbuffer());
        buffers[n] = s != nullptr && !s->isColourless() ? attachment : GL_NONE;
    }
    glDrawBuffers(s_Count, buffers);
    if (m_Depth == nullptr)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    else if (m_Depth->glTexture() != 0)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                               m_Depth->glTexture(), static_cast<GLint>(m_Depth->level()));
    else
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  m_Depth->glRenderbuffer());
    // Asked only when the attachments change: the question waits for every command queued
    // before it, and draws come by the hundred in a frame.
    m_Complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool RenderTargets::touchesWindow() const {
    if (m_Depth == m_BackBuffer.depth())
        return true;
    for (const Surface* target : m_Targets)
        if (target == m_BackBuffer.colour())
            return true;
    return false;
}

bool RenderTargets::bindWindow() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The window's row 0 is the bottom of the screen: with the lower-left origin normalised
    // y = +1 still lands on the top row as seen, and the viewport's rows count from the bottom.
    m_BackBuffer.useClipOrigin(true);
    glViewport(m_Viewport[0], static_cast<GLint>(m_BackBuffer.height()) - m_Viewport[1] - m_Viewport[3],
               m_Viewport[2], m_Viewport[3]);
    // The window's colour and depth buffers go together: neither pairs with a surface of
    // another framebuffer.
    for (int n = 1; n < s_Count; ++n)
        if (m_Targets[n] != nullptr)
            return false;
    return m_Targets[0] == m_BackBuffer.colour() && (m_Depth == m_BackBuffer.depth() || m_Depth == nullptr);
}

HRESULT RenderTargets::clear(DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    if (((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && m_Depth == nullptr) || !bind())
        return D3DERR_INVALIDCALL;
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        glClearColor(((color >> 16) & 0xff) / 255.0f, ((color >> 8) & 0xff) / 255.0f, (color & 0xff) / 255.0f,
                     ((color >> 24) & 0xff) / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // No draw tests or reads the stencil, so a depth clear writes it too: the rasteriser then
    // fills whole depth-stencil words instead of keeping the stencil bits of each (a third
    // of a millisecond at 1024 x 768 on the software rasteriser).
    if (flags & (D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER)) {
        glStencilMask(0xff);
        glClearStencil(static_cast<GLint>(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
    return D3D_OK;
}

} // namespace Platform
} // namespace Quarn
