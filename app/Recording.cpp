/*
 * Keeps one process-wide ReplayRecorder. startRecording creates it and routes every started sound
 * to it with a millisecond time stamp. recordFrame passes frames only while it exists, and
 * stopRecording ends the run and destroys it.
 */
#include "app/Recording.h"

#include "System/Clock.h"
#include "game/ReplayRecorder.h"
#include "game/Sounds.h"

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<ReplayRecorder> s_Recorder;

void soundStarted(GameSound sound) {
    s_Recorder->soundStarted(sound, static_cast<std::int64_t>(Quarn::CppHelpers::milliseconds()));
}

} // namespace

void startRecording(std::uint32_t width, std::uint32_t height) {
    s_Recorder = std::make_unique<ReplayRecorder>(ReplayStore::fromEnvironment(), width, height, stderr);
    setSoundListener(&soundStarted);
}

std::int64_t recordFrame(const FrameSnapshot& frame) {
    return s_Recorder != nullptr ? s_Recorder->frameShown(frame) : ReplayRecorder::s_NotRecorded;
}

void stopRecording() {
    if (s_Recorder == nullptr)
        return;
    // The listener is removed before endRun and reset, so no sound reaches a recorder being
    // destroyed.
    setSoundListener(nullptr);
    s_Recorder->endRun();
    s_Recorder.reset();
}
