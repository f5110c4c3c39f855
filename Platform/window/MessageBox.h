#pragma once

namespace Quarn {
namespace Platform {

/// Icon and meaning of a message box.
enum class MessageBoxKind { Error, Warning, Information };

/// Shows a modal message box and returns when it is closed. With no display, or when the
/// environment variable TUMBLEWRECK_NO_DIALOGS is set, the title and text go to standard
/// error instead and the call returns at once (so that nothing waits on a dialog nobody
/// can see).
void showMessageBox(const char* title, const char* text, MessageBoxKind kind);

/// True when message boxes are shown as dialogs (a display and no TUMBLEWRECK_NO_DIALOGS).
bool messageBoxesAreDialogs();

} // namespace Platform
} // namespace Quarn
