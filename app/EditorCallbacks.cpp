/*
 * Sends the editor's key, raw key, button and wheel events to editorSession, each holding
 * worldMutex while it runs. installEditorCallbacks replaces those five entries in the shell's
 * callback table and leaves render, animate and motion alone.
 */
#include "app/EditorCallbacks.h"

#include "UIHelpers/SimpleUI.h"
#include "game/EditorSession.h"
#include "game/PhysicsThread.h"

#include <mutex>

using Quarn::UIHelpers::SimpleUI;

namespace {

void onEditorKey(unsigned char key) {
    // The lock keeps the physics thread from touching the world while the editor changes it.
    std::lock_guard<WorldMutex> lock(worldMutex);
    editorSession->key(key);
}

void onEditorRawKeyDown(unsigned char code) {
    std::lock_guard<WorldMutex> lock(worldMutex);
    editorSession->rawKey(code, true);
}

void onEditorRawKeyUp(unsigned char code) {
    std::lock_guard<WorldMutex> lock(worldMutex);
    editorSession->rawKey(code, false);
}

// The cursor position is dropped; the editor gets only the button code and the down/up flags.
void onEditorMouseButton(int, int, int button, int flags) {
    std::lock_guard<WorldMutex> lock(worldMutex);
    editorSession->mouseButton(button, flags);
}

void onEditorWheel(int steps) {
    std::lock_guard<WorldMutex> lock(worldMutex);
    editorSession->wheel(steps);
}

} // namespace

void installEditorCallbacks() {
    Quarn::UIHelpers::UserCallbacks& callbacks = SimpleUI::callbacks();
    callbacks.onKeyPressed = &onEditorKey;
    callbacks.onScanCodePressed = &onEditorRawKeyDown;
    callbacks.onScanCodeUnpressed = &onEditorRawKeyUp;
    callbacks.onMouseButtonPressed = &onEditorMouseButton;
    callbacks.onMouseWheel = &onEditorWheel;
}
