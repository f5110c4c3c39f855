/*
 * Creates an OpenGL 3.3 core context on Mesa's surfaceless EGL platform and keeps it current on
 * the thread that made it. The constructor goes through EGL's steps in order: it checks the
 * extension, gets and initialises the display, binds desktop OpenGL, picks a config, then creates
 * the context and makes it current. Before each throw it undoes what it has done, because a
 * constructor that throws runs no destructor. State holds the display and context that the
 * destructor releases, while renderer and finish act on whatever context is current on the calling
 * thread.
 */
#include "Platform/window/HeadlessContext.h"

#include "System/Fatal.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace Quarn {
namespace Platform {

struct HeadlessContext::State {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

HeadlessContext::HeadlessContext() : m_State(new State) {
    State& s = *m_State;
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        throw Errors::Fatal(
            "HeadlessContext - EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
    // The core eglGetPlatformDisplay aborts when no display exists yet; the extension call works.
    s.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (s.display == EGL_NO_DISPLAY || !eglInitialize(s.display, &major, &minor))
        throw Errors::Fatal("HeadlessContext - cannot initialise the surfaceless EGL display (error 0x%x)",
                            eglGetError());
    // EGL binds OpenGL ES by default; the 3.3 core context asked for below needs the desktop
    // OpenGL API bound on this thread.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(s.display);
        throw Errors::Fatal("HeadlessContext - EGL cannot bind the OpenGL API (error 0x%x)", eglGetError());
    }
    // A surface type mask of 0 requires no surface kind at all, so configs that cannot back any
    // surface still match; this context draws into no surface.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    eglChooseConfig(s.display, configAttributes, &config, 1, &configs);
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    // When no config matched, EGL_NO_CONFIG_KHR asks for a context with no config at all rather
    // than giving up here.
    s.context = eglCreateContext(s.display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                 contextAttributes);
    if (s.context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context)) {
        // The error is read first, because the cleanup calls below would replace it with their
        // own.
        EGLint error = eglGetError();
        if (s.context != EGL_NO_CONTEXT)
            eglDestroyContext(s.display, s.context);
        eglTerminate(s.display);
        throw Errors::Fatal("HeadlessContext - cannot create an OpenGL 3.3 core context (error 0x%x)", error);
    }
}

HeadlessContext::~HeadlessContext() {
    State& s = *m_State;
    eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(s.display, s.context);
    // The display stays initialised for the rest of the process (the next context reuses
    // it): terminating it unloads the driver, and what the driver still holds would then be
    // reported as leaks by the sanitizer builds.
}

// Needs this context current on the calling thread; the string belongs to GL and must not be
// freed.
const char* HeadlessContext::renderer() const {
    return reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}

void HeadlessContext::finish() {
    glFinish();
}

} // namespace Platform
} // namespace Quarn
