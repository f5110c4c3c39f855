/*
 * Opens an SDL window with an OpenGL context for presenting, and turns down SDL's off-screen
 * fallback drivers unless SDL_VIDEODRIVER asked for one. requestWindowContext is called before the
 * window is created. The constructor undoes its steps in reverse before each throw. The destructor
 * releases the context, then the window, then the video subsystem, also in reverse order. The
 * drawable size is asked of SDL on each call, so it follows whatever size the window system holds
 * now.
 */
#include "Platform/window/PresentWindow.h"

#include "Platform/window/WindowContext.h"
#include "System/Fatal.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string>

namespace Quarn {
namespace Platform {

struct PresentWindow::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

PresentWindow::PresentWindow(int width, int height) : m_State(new State) {
    State& s = *m_State;
    // SDL counts subsystem starts, so every path after this, thrown or not, ends with exactly one
    // SDL_QuitSubSystem.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw Errors::Fatal("PresentWindow - cannot open a display (%s)", SDL_GetError());
    // SDL falls back to an off-screen driver when no display answers; what it presents to
    // reaches no display, so it only counts when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    // When SDL_VIDEODRIVER is set, even to offscreen or dummy, the driver counts as asked for and
    // is kept.
    if ((driver == "offscreen" || driver == "dummy") && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Errors::Fatal("PresentWindow - cannot open a display (SDL offered only its '%s' driver)",
                            driver.c_str());
    }
    requestWindowContext();
    s.window = SDL_CreateWindow("Tumblewreck present", 0, 0, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (s.window != nullptr)
        s.context = SDL_GL_CreateContext(s.window);
    if (s.context == nullptr) {
        // The error text is copied first, since the cleanup calls below may overwrite SDL's error
        // string.
        const std::string error = SDL_GetError();
        if (s.window != nullptr)
            SDL_DestroyWindow(s.window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Errors::Fatal(
            "PresentWindow - cannot create a %dx%d window with an OpenGL 3.3 core context (%s)", width,
            height, error.c_str());
    }
    SDL_GL_MakeCurrent(s.window, s.context);
    // Interval 0 turns vsync off, so swap does not wait for the display's refresh and timings are
    // not rounded up to whole refresh periods.
    SDL_GL_SetSwapInterval(0);
    SDL_PumpEvents();
}

PresentWindow::~PresentWindow() {
    State& s = *m_State;
    // The context is released from this thread before it is deleted, and the window that carried
    // it goes after it.
    SDL_GL_MakeCurrent(s.window, nullptr);
    SDL_GL_DeleteContext(s.context);
    SDL_DestroyWindow(s.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int PresentWindow::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_State->window, &w, &h);
    return w;
}

int PresentWindow::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_State->window, &w, &h);
    return h;
}

void PresentWindow::finish() {
    glFinish();
}

void PresentWindow::swap() {
    SDL_GL_SwapWindow(m_State->window);
}

} // namespace Platform
} // namespace Quarn
