#pragma once

// The level editor's side of the application shell: in place of the game's key and mouse
// callbacks, those that hand each event to the editor (EditorSession) under worldMutex. The
// frame and the cursor's motion stay the game's (GameCallbacks).

/// Stores the editor's callbacks in the shell's table, over the game's.
void installEditorCallbacks();
