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
