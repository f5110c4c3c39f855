/*
 * Turns the stream of drawn frames into recorded runs. frameShown reads each frame's overlay to
 * end a run that left its level or was replaced by a new build, begin a run on a fresh
 * levelsStarted, move the queued sounds into the writer and then add the frame; a frame showing
 * the level complete ends its run as finished. Sounds come in through a locked queue that each
 * frame swaps out. end moves the writer out, which makes recording() false, finishes the file with
 * the header gathered at begin plus the score, and hands the bytes to the store.
 */
#include "game/ReplayRecorder.h"

#include "game/FrameSnapshot.h"
#include "game/GamePhase.h"
#include "game/LevelChoice.h"
#include "game/LevelSolutions.h"
#include "game/ReplayCodec.h"
#include "game/ReplayWriter.h"

#include <algorithm>
#include <utility>

namespace {

bool inLevel(const OverlayState& shown) {
    return shown.gameState == GamePlaying || shown.gameState == GameLevelComplete;
}

} // namespace

ReplayRecorder::ReplayRecorder(ReplayStore store, std::uint32_t width, std::uint32_t height, std::FILE* log)
    : m_Store(std::move(store)), m_Width(width), m_Height(height), m_Log(log) {}

ReplayRecorder::~ReplayRecorder() = default;

void ReplayRecorder::soundStarted(GameSound sound, std::int64_t nowMs) {
    std::lock_guard<std::mutex> lock(m_SoundsLock);
    m_Queued.push_back(ReplaySound{sound, nowMs});
}

std::int64_t ReplayRecorder::frameShown(const FrameSnapshot& frame) {
    const OverlayState& shown = frame.overlay();
    // The run is closed with the overlay of its own newest frame, not this one, so its score is
    // the run's own and not that of whatever replaced it.
    if (recording() && (!inLevel(shown) || shown.levelsStarted != m_RunNumber))
        end(false, m_LastShown);
    // This is checked after the end above, so one frame can close a run and begin the next (an r
    // restart). The levelsStarted test keeps later level-complete frames from beginning a second
    // run of a build already ended by end(true).
    if (!recording() && inLevel(shown) && shown.levelsStarted != m_RunNumber)
        begin(shown);
    // Sounds of no run (the title's) are dropped with the queue.
    addSounds();
    if (!recording())
        return s_NotRecorded;
    // The frame is given its time counted from the run's first frame, so the first frame's time is
    // 0.
    m_Frame.copyFrom(frame, shown.now - m_Start);
    m_Writer->addFrame(m_Frame);
    const std::int64_t number = m_Writer->frames() - 1;
    // The boxes are hashed once, from the first frame; keep compares this hash with the best run's
    // to tell whether both are of the same boxes.
    if (number == 0)
        m_BoxesHash = ReplayCodec::boxesHash(m_Frame);
    m_LastShown = shown;
    // The completing frame is added before the run ends, so the replay holds it.
    if (shown.gameState == GameLevelComplete)
        end(true, shown);
    return number;
}

void ReplayRecorder::endRun() {
    if (recording())
        end(false, m_LastShown);
}

void ReplayRecorder::begin(const OverlayState& shown) {
    m_RunNumber = shown.levelsStarted;
    m_Start = shown.now;
    m_Writer = std::make_unique<ReplayWriter>();
    m_Level = ReplayLevel::of(shown);
    m_Header = ReplayHeader();
    m_Header.gameVersion = ReplayWriter::gameVersion();
    m_Header.level = shown.levelCounter;
    // Custom levels and counters outside 0 to s_LevelCount - 1 get layout -1; only a built-in
    // counter in range is looked up.
    m_Header.layout = m_Level.custom || shown.levelCounter < 0 || shown.levelCounter >= s_LevelCount
                          ? -1
                          : layoutOfLevel(shown.levelCounter);
    m_Header.par = shown.par;
    m_Header.width = m_Width;
    m_Header.height = m_Height;
}

void ReplayRecorder::addSounds() {
    // Swapping under the lock hands over the filled queue and leaves soundStarted the emptied
    // vector, so the lock is held only for the swap. Sounds taken between runs are dropped by the
    // next clear.
    m_Taken.clear();
    {
        std::lock_guard<std::mutex> lock(m_SoundsLock);
        std::swap(m_Taken, m_Queued);
    }
    if (!recording())
        return;
    // A sound of the level's build comes just before its first frame: it counts from the start.
    for (const ReplaySound& sound : m_Taken)
        m_Writer->addSound(ReplaySound{sound.sound, std::max<std::int64_t>(0, sound.timeMs - m_Start)});
}

void ReplayRecorder::end(bool finished, const OverlayState& shown) {
    // Moving the writer out first makes recording() false even when nothing is kept.
    const std::unique_ptr<ReplayWriter> writer = std::move(m_Writer);
    if (writer->frames() == 0)
        return;
    ReplayHeader header = m_Header;
    header.score = shown.guysThrown;
    header.finished = finished;
    header.boxesHash = m_BoxesHash;
    const std::vector<std::uint8_t> bytes = writer->finish(header);
    const ReplayStore::Kept kept = m_Store.keep(m_Level, header, bytes, m_Log);
    // Only a kept last run is reported here; the store has already said on the log why a file was
    // not written.
    if (kept.last)
        std::fprintf(m_Log, "Replay kept: %s%s%s\n", m_Store.lastReplayPath(m_Level).c_str(),
                     kept.best ? ", the best run so far: " : "", kept.best ? m_Store.bestReplayPath(m_Level).c_str() : "");
    std::fflush(m_Log);
}
