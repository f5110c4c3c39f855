/*
 * Keeps the one recording being watched in a file-scope pointer, whose presence is what watching()
 * reports. startWatching installs it, holds the game's own sounds and clears any notice left by a
 * watch request. stopWatching drops it, releases the sounds and may quit. Each frame,
 * advanceWatching moves the recording on and plays its due sounds through playRecordedSound, which
 * plays even while the game's sounds are held. showWatched copies the frame to show. watchKey and
 * watchRawKey use the pointer without checking it, so they may only be called while watching.
 */
#include "game/Watching.h"

#include "System/Clock.h"
#include "System/Fatal.h"
#include "game/GameFlow.h"
#include "game/Keys.h"
#include "game/ParReplays.h"
#include "game/ReplayFile.h"
#include "game/ReplayWatch.h"
#include "game/ShellServices.h"
#include "game/Sounds.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace {

// Null whenever nothing is being watched.
std::unique_ptr<ReplayWatch> s_Watch;
constexpr std::int64_t s_NotWatching = -1;
// Whether going back ends the program; set again by every startWatching.
bool s_EndsProgram = false;
// Handed to ReplayWatch::advance each frame for the recorded sounds due in that step, which are
// then played in order.
std::vector<GameSound> s_Due;

// The notices that answer a request to watch, as opposed to notices about settings.
bool watchNotice(OverlayNotice shown) {
    return shown == OverlayNotice::NoReplay || shown == OverlayNotice::ReplayUnreadable ||
           shown == OverlayNotice::NoParRun;
}

} // namespace

bool watching() {
    return s_Watch != nullptr;
}

std::unique_ptr<ReplayWatch> openWatch(const std::string& path, WatchKind kind) {
    return std::make_unique<ReplayWatch>(ReplayFile::read(path), kind, path);
}

std::unique_ptr<ReplayWatch> openCommandLineWatch(const WatchOptions& watch, const LevelOptions& levels) {
    if (!watch.any())
        return nullptr;
    // The options are checked before any file is read, even when an export means nothing is opened
    // here.
    checkWatchOptions(watch, levels);
    // A clip to export is made without a window.
    if (watch.exportClip)
        return nullptr;
    if (watch.replay)
        return openWatch(watch.replayFile, WatchKind::Replay);
    return openWatch(parReplayPath(watch.parLevel), WatchKind::Par);
}

void startWatching(std::unique_ptr<ReplayWatch> watch, bool endsProgram) {
    s_Watch = std::move(watch);
    s_EndsProgram = endsProgram;
    holdGameSounds(true);
    dropWatchNotice();
}

bool watchFile(const std::string& path, WatchKind kind, OverlayNotice missing, std::FILE* log) {
    std::error_code error;
    // The error_code overload keeps a filesystem failure from throwing; such a path counts as
    // missing.
    if (path.empty() || !std::filesystem::exists(path, error)) {
        showNotice(missing);
        return false;
    }
    try {
        startWatching(openWatch(path, kind), false);
        return true;
    } catch (const Quarn::Errors::Fatal& e) {
        std::fprintf(log, "%s\n", e.message());
        std::fflush(log);
        showNotice(OverlayNotice::ReplayUnreadable);
        return false;
    }
}

void showNotice(OverlayNotice shown) {
    notice = shown;
    noticeUntil = static_cast<std::int64_t>(Quarn::CppHelpers::milliseconds()) + s_NoticeMs;
}

void dropWatchNotice() {
    if (watchNotice(notice))
        notice = OverlayNotice::None;
}

void stopWatching() {
    // Reset before quitting, so watching() is already false if quit runs callbacks.
    s_Watch.reset();
    holdGameSounds(false);
    if (s_EndsProgram && shellServices.quit)
        shellServices.quit();
}

void watchKey(unsigned char key) {
    if (key == ' ')
        s_Watch->togglePause();
    else if (key == 'q')
        stopWatching();
}

void watchRawKey(unsigned char code) {
    if (code == RawKeyRight)
        s_Watch->toggleFast();
}

void advanceWatching(double elapsedMs) {
    if (s_Watch == nullptr)
        return;
    s_Watch->advance(elapsedMs, s_Due);
    for (GameSound sound : s_Due)
        playRecordedSound(sound);
}

bool showWatched(FrameSnapshot& shown) {
    if (s_Watch == nullptr)
        return false;
    s_Watch->showIn(shown);
    return true;
}

std::int64_t watchedFrameNumber() {
    // When there is no recording, the result is s_NotWatching (-1) rather than a frame number.
    return s_Watch != nullptr ? s_Watch->frameNumber() : s_NotWatching;
}
