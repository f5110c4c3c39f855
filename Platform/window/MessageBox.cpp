/*
 * Shows a message as a native dialog through SDL when a display seems to be there. When there is
 * none, or when the dialog cannot be shown, it writes the message to standard error instead.
 */
#include "Platform/window/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace Quarn {
namespace Platform {

namespace {

bool isSet(const char* name) {
    const char* v = std::getenv(name);
    // An empty value counts as unset, so DISPLAY= means no display.
    return v != nullptr && v[0] != '\0';
}

} // namespace

bool messageBoxesAreDialogs() {
    return !isSet("TUMBLEWRECK_NO_DIALOGS") && (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"));
}

void showMessageBox(const char* title, const char* text, MessageBoxKind kind) {
    if (messageBoxesAreDialogs()) {
        Uint32 flags = kind == MessageBoxKind::Error     ? SDL_MESSAGEBOX_ERROR
                       : kind == MessageBoxKind::Warning ? SDL_MESSAGEBOX_WARNING
                                                         : SDL_MESSAGEBOX_INFORMATION;
        // A nonzero result means the dialog failed, and the text then still reaches standard
        // error.
        if (SDL_ShowSimpleMessageBox(flags, title, text, nullptr) == 0)
            return;
    }
    std::fprintf(stderr, "[%s] %s\n", title, text);
    std::fflush(stderr);
}

} // namespace Platform
} // namespace Quarn
