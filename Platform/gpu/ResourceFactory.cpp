#include "Platform/gpu/ResourceFactory.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace Quarn {
namespace Platform {

namespace {

/// A GL buffer of `length` uninitialised bytes, or 0 when the driver cannot make it.
GLuint createBufferStorage(GLsizeiptr length) {
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    glBufferData(GL_COPY_WRITE_BUFFER, length, nullptr, GL_STATIC_DRAW);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &name);
        return 0;
    }
    return name;
}

/// Storage for `levels` levels of the bound 2D texture (depth-stencil or colour), made at once
/// where the driver can: given level by level, the driver first guesses the chain from level 0
/// and may lay the storage out again as the other levels come, touching it all twice.
void allocateLevels(UINT width, UINT height, UINT levels, bool depth) {
    const GLenum format = depth ? GL_DEPTH24_STENCIL8 : GL_RGBA8;
    if (!depth && levels == 1) {
        // Unsized, a single level is kept blue first as given (sized storage would be red
        // first), like the back buffer: pictures copy between them byte for byte, and the
        // software rasteriser scales them on its fast path.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                     GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        return;
    }
    if (epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage")) {
        glTexStorage2D(GL_TEXTURE_2D, static_cast<GLsizei>(levels), format, static_cast<GLsizei>(width),
                       static_cast<GLsizei>(height));
        return;
    }
    for (UINT l = 0; l < levels; ++l) {
        const GLsizei w = static_cast<GLsizei>(std::max(1u, width >> l)),
                      h = static_cast<GLsizei>(std::max(1u, height >> l));
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), static_cast<GLint>(format), w, h, 0,
                     depth ? GL_DEPTH_STENCIL : GL_BGRA, depth ? GL_UNSIGNED_INT_24_8 : GL_UNSIGNED_BYTE,
                     nullptr);
    }
}

bool isColour(DWORD usage, D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 && (usage & ~(D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_RENDERTARGET)) == 0;
}

bool isDepth(UINT levels, DWORD usage, D3DFORMAT format) {
    return format == D3DFMT_D24S8 && usage == D3DUSAGE_DEPTHSTENCIL && levels <= 1;
}

bool isColourless(UINT levels, DWORD usage, D3DFORMAT format) {
    return format == D3DFMT_NULL && usage == D3DUSAGE_RENDERTARGET && levels <= 1;
}

/// The number of levels of a full mipmap chain from width x height down to 1 x 1.
UINT fullChain(UINT width, UINT height) {
    UINT chain = 1;
    while ((std::max(width, height) >> chain) > 0)
        ++chain;
    return chain;
}

} // namespace

ResourceFactory::ResourceFactory() {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_MaxTextureSize);
}

bool ResourceFactory::accepts(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format) const {
    const UINT largest = static_cast<UINT>(m_MaxTextureSize);
    return (isColour(usage, format) || isDepth(levels, usage, format) ||
            isColourless(levels, usage, format)) &&
           width != 0 && height != 0 && width <= largest && height <= largest;
}

HRESULT ResourceFactory::createTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                       D3DPOOL pool, Texture** texture, void* shared) const {
    if (texture == nullptr)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!accepts(width, height, levels, usage, format) || shared != nullptr)
        return D3DERR_INVALIDCALL;
    if (isColourless(levels, usage, format)) {
        // Nothing to store: bound, it only sets the size that draws cover.
        *texture = new Texture(0, width, height, 1, usage, format, pool);
        return D3D_OK;
    }
    const bool depth = isDepth(levels, usage, format);
    const UINT chain = fullChain(width, height);
    if (levels > chain)
        return D3DERR_INVALIDCALL;
    UINT glLevels = depth ? 1 : ((levels == 0 || (usage & D3DUSAGE_AUTOGENMIPMAP)) ? chain : levels);
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glActiveTexture(GL_TEXTURE0 + Texture::s_UploadUnit);
    glBindTexture(GL_TEXTURE_2D, name);
    allocateLevels(width, height, glLevels, depth);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(glLevels - 1));
    glActiveTexture(GL_TEXTURE0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    // A texture that makes its own mipmaps shows one level, as on the original platform.
    UINT visible = (usage & D3DUSAGE_AUTOGENMIPMAP) ? 1 : glLevels;
    *texture = new Texture(name, width, height, visible, usage, format, pool);
    return D3D_OK;
}

HRESULT ResourceFactory::createVertexBuffer(UINT length, DWORD fvf, VertexBuffer** buffer,
                                            void* shared) const {
    if (buffer == nullptr)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || shared != nullptr)
        return D3DERR_INVALIDCALL;
    GLuint name = createBufferStorage(length);
    if (name == 0)
        return D3DERR_OUTOFVIDEOMEMORY;
    *buffer = new VertexBuffer(name, length, fvf);
    return D3D_OK;
}

HRESULT ResourceFactory::createIndexBuffer(UINT length, D3DFORMAT format, IndexBuffer** buffer,
                                           void* shared) const {
    if (buffer == nullptr)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || format != D3DFMT_INDEX16 || shared != nullptr)
        return D3DERR_INVALIDCALL;
    GLuint name = createBufferStorage(length);
    if (name == 0)
        return D3DERR_OUTOFVIDEOMEMORY;
    *buffer = new IndexBuffer(name, length);
    return D3D_OK;
}

} // namespace Platform
} // namespace Quarn
