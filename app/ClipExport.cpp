#include "app/ClipExport.h"

#include "app/OffscreenRenderer.h"
#include "System/Fatal.h"
#include "game/FileLocations.h"
#include "game/ParReplays.h"
#include "game/ReplayFile.h"
#include "game/ReplayFrame.h"
#include "game/Sounds.h"
#include "video/ClipEncoder.h"
#include "video/SoundTrack.h"
#include "video/WaveSamples.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using Quarn::Video::ClipEncoder;
using Quarn::Video::SoundTrack;
using Quarn::Video::WaveSamples;

namespace {

const char* const s_SoundFolder = "data/sounds";
/// "TICK:FILE": the export also saves the picture drawn for that tick as a PNG, so that a
/// decoded frame of the clip can be compared with what the renderer made.
const char* const s_SnapshotVariable = "TUMBLEWRECK_EXPORT_SNAPSHOT";
constexpr int s_BarWidth = 40;
constexpr int s_Failed = 1;

/// Milliseconds of the clip at frame tick.
std::int64_t tickMs(std::int64_t tick) {
    return tick * 1000 / ClipEncoder::s_FramesPerSecond;
}

/// The game's six effects, made mono at the track's rate.
std::vector<WaveSamples> gameSounds() {
    loadGameSounds(s_SoundFolder);
    std::vector<WaveSamples> sounds;
    for (int i = 0; i < s_GameSoundCount; ++i) {
        const std::vector<std::uint8_t>& image = soundBuffer(static_cast<GameSound>(i));
        sounds.push_back(WaveSamples::fromImage(std::string(s_SoundFolder) + "/sound " + std::to_string(i),
                                                image.data(), image.size(), SoundTrack::s_SampleRate));
    }
    return sounds;
}

/// Every sound of the recording laid into a track of `ticks` frames.
SoundTrack mixSounds(const ReplayFile& file, std::int64_t ticks) {
    const std::vector<WaveSamples> effects = gameSounds();
    SoundTrack track(tickMs(ticks));
    ReplayFile::Cursor cursor(file);
    ReplayFrame frame;
    std::vector<ReplaySound> started;
    while (cursor.next(frame, started))
        for (const ReplaySound& sound : started)
            track.play(effects[static_cast<std::size_t>(sound.sound)], sound.timeMs);
    return track;
}

/// The bar, redrawn in place whenever its percentage changes.
void showProgress(std::int64_t done, std::int64_t total, int& shownPercent) {
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == shownPercent)
        return;
    shownPercent = percent;
    const int filled = percent * s_BarWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d %%  frame %lld of %lld", std::string(filled, '#').c_str(),
                 std::string(s_BarWidth - filled, '.').c_str(), percent, static_cast<long long>(done),
                 static_cast<long long>(total));
    std::fflush(stderr);
}

/// A tick whose picture is also saved as a PNG picture.
struct Snapshot {
    std::int64_t tick = -1; ///< -1: none
    std::string file;       ///< absolute, named from the folder the game was started in
};

/// What s_SnapshotVariable asks for.
Snapshot snapshotRequest() {
    Snapshot snapshot;
    const char* value = std::getenv(s_SnapshotVariable);
    if (value == nullptr)
        return snapshot;
    const std::string text = value;
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon + 1 == text.size())
        throw Quarn::Errors::Fatal("%s: expected TICK:FILE, got \"%s\"", s_SnapshotVariable, value);
    snapshot.tick = std::atoll(text.substr(0, colon).c_str());
    snapshot.file = std::filesystem::absolute(text.substr(colon + 1)).string();
    return snapshot;
}

/// Draws every tick of the recording and hands it, with its stretch of the track, to clip.
void encodeTicks(const ReplayFile& file, WatchKind kind, std::int64_t ticks, const SoundTrack& track,
                 const Snapshot& snapshotWanted, ClipEncoder& clip) {
    const ReplayHeader& header = file.header();
    OffscreenRenderer renderer(header.width, header.height);
    WatchOverlay watched;
    watched.kind = kind;
    watched.figures = header.score;
    watched.par = header.par;
    watched.width = static_cast<int>(header.width);
    watched.height = static_cast<int>(header.height);
    watched.inClip = true;
    ReplayFile::Cursor cursor(file);
    ReplayFrame shown, ahead;
    std::vector<ReplaySound> sounds;
    bool more = cursor.next(shown, sounds) && cursor.next(ahead, sounds);
    FrameSnapshot snapshot;
    std::vector<std::uint8_t> rgba;
    int percent = -1;
    for (std::int64_t tick = 0; tick < ticks; ++tick) {
        // The picture the window showed at this moment: the latest frame not after it.
        while (more && ahead.timeMs <= tickMs(tick)) {
            std::swap(shown, ahead);
            more = cursor.next(ahead, sounds);
        }
        shown.showIn(snapshot);
        snapshot.markWatched(watched);
        renderer.draw(snapshot, rgba);
        if (tick == snapshotWanted.tick)
            renderer.save(rgba, snapshotWanted.file);
        clip.addPicture(rgba.data());
        const std::int64_t from = SoundTrack::sampleAt(tickMs(tick));
        const std::int64_t to = SoundTrack::sampleAt(tickMs(tick + 1));
        clip.addSound(track.samples().data() + from, static_cast<std::size_t>(to - from));
        showProgress(tick + 1, ticks, percent);
    }
    std::fputc('\n', stderr);
}

/// The replay to export, named from the folder the game was started in (before the data
/// folder is entered); a par run is found below the data folder.
std::string replayFrom(const WatchOptions& watch) {
    if (watch.par)
        return "";
    return std::filesystem::absolute(watch.replayFile).string();
}

void exportTo(const std::string& replayPath, WatchKind kind, const std::string& clipPath,
              const std::string& partPath, const Snapshot& snapshot) {
    const ReplayFile file = ReplayFile::read(replayPath);
    const ReplayHeader& header = file.header();
    if (header.frameCount == 0)
        throw Quarn::Errors::Fatal("%s: the replay has no frames", replayPath.c_str());
    // Every tick up to the last frame's time, that frame included.
    const std::int64_t ticks = static_cast<std::int64_t>(header.durationMs) * ClipEncoder::s_FramesPerSecond / 1000 + 1;
    const SoundTrack track = mixSounds(file, ticks);
    const auto start = std::chrono::steady_clock::now();
    ClipEncoder clip(clipPath, partPath, static_cast<int>(header.width), static_cast<int>(header.height),
                     SoundTrack::s_SampleRate);
    encodeTicks(file, kind, ticks, track, snapshot, clip);
    clip.finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double clipSeconds = static_cast<double>(ticks) / ClipEncoder::s_FramesPerSecond;
    std::fprintf(stderr, "%lld frames (%.2f s at %d x %d, %d frames a second) written to %s in %.1f s (%.2f x real time)\n",
                 static_cast<long long>(ticks), clipSeconds, clip.clipWidth(), clip.clipHeight(),
                 ClipEncoder::s_FramesPerSecond, clipPath.c_str(), seconds, clipSeconds / seconds);
}

} // namespace

int exportClip(const WatchOptions& watch, const LevelOptions& levels) {
    std::string part;
    try {
        checkWatchOptions(watch, levels);
        ClipEncoder::checkClipName(watch.clipFile);
        const std::string clip = std::filesystem::absolute(watch.clipFile).string();
        part = clip + ".part-" + std::to_string(getpid());
        std::string replay = replayFrom(watch);
        const Snapshot snapshot = snapshotRequest();
        const FileLocations files = FileLocations::decide(FileLocations::gather(TUMBLEWRECK_DATA_FROM_PROGRAM));
        files.apply(stderr);
        // Without it the sounds' loader would stop the program on its first missing file.
        if (!FileLocations::isGameData("data"))
            throw Quarn::Errors::Fatal("data: the game's data folder is not here (start the game from the folder "
                                       "that holds it, or install it)");
        if (watch.par)
            replay = std::filesystem::absolute(parReplayPath(watch.parLevel)).string();
        exportTo(replay, watch.par ? WatchKind::Par : WatchKind::Replay, clip, part, snapshot);
        std::error_code error;
        std::filesystem::rename(part, clip, error);
        if (error)
            throw Quarn::Errors::Fatal("%s: cannot put the clip in place: %s", clip.c_str(),
                                       error.message().c_str());
        return 0;
    } catch (const Quarn::Errors::Fatal& e) {
        std::fprintf(stderr, "%s\n", e.message());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", watch.clipFile.c_str(), e.what());
    }
    if (!part.empty())
        std::remove(part.c_str());
    return s_Failed;
}
