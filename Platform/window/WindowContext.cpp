/*
 * Sets SDL's GL attributes for the next window: an OpenGL 3.3 core, double-buffered context with a
 * 24-bit depth and 8-bit stencil buffer, or with neither when depthStencil is false.
 */
#include "Platform/window/WindowContext.h"

#include <SDL.h>

namespace Quarn {
namespace Platform {

void requestWindowContext(bool depthStencil) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthStencil ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, depthStencil ? 8 : 0);
}

} // namespace Platform
} // namespace Quarn
