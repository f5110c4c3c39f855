/*
 * Copies a replay frame's fields out of a FrameSnapshot while recording, and writes them back into
 * one for playback.
 */
#include "game/ReplayFrame.h"

void ReplayFrame::copyFrom(const FrameSnapshot& shown, std::int64_t time) {
    timeMs = time;
    cameraView = shown.cameraView();
    figures = shown.figures();
    bones = shown.bones();
    boxes = shown.boxes();
    ragdollBoxes = shown.ragdollBoxes();
    throwLine = shown.throwLine();
    overlay = shown.overlay();
}

void ReplayFrame::showIn(FrameSnapshot& frame) const {
    frame.m_CameraView = cameraView;
    frame.m_Figures = figures;
    frame.m_Bones = bones;
    frame.m_Boxes = boxes;
    frame.m_RagdollBoxes = ragdollBoxes;
    frame.m_ThrowLine = throwLine;
    frame.m_Overlay = overlay;
    // The editor view is reset to a default EditorView, so nothing from the level editor shows in
    // a replayed frame.
    frame.m_Editor = FrameSnapshot::EditorView();
}
