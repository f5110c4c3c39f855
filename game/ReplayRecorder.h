#pragma once

#include "game/ReplayFrame.h"
#include "game/ReplayLevel.h"
#include "game/ReplayStore.h"
#include "game/Sounds.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

class FrameSnapshot;
class ReplayWriter;

/// Records the runs played in the window, one at a time, and keeps each in the replay store
/// when it ends. A run begins with the first frame of a level built (space, r, the next custom
/// level: each build changes the overlay's levelsStarted) and ends when the level is complete,
/// with the frame that shows it, so that its files are written by the time the level-complete
/// screen is first drawn; a run left for another (r) or by quitting (endRun) is kept as the
/// last run, unfinished.
///
/// It only reads the frames it is given and never takes worldMutex: recording changes nothing
/// the player sees or hears.
class ReplayRecorder {
public:
    /// Keeps the runs in `store`, their pictures `width` x `height` (the back buffer's size),
    /// saying on log where each is kept and what went wrong.
    ReplayRecorder(ReplayStore store, std::uint32_t width, std::uint32_t height, std::FILE* log);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    /// A sound the game started at `nowMs` (on the clock of the overlay's `now`). Safe to call
    /// on any thread, the physics thread's contact callbacks included: it only queues the sound
    /// under a lock of its own, held for a push.
    void soundStarted(GameSound sound, std::int64_t nowMs);

    /// Takes the frame about to be drawn (on the thread that draws, after the world lock is
    /// released) with the sounds started since the frame before. Begins, continues or ends the
    /// run as the frame's overlay says. Answers the frame's number in its run, counted from 0,
    /// or s_NotRecorded when no run takes it (the title, say).
    std::int64_t frameShown(const FrameSnapshot& frame);
    static constexpr std::int64_t s_NotRecorded = -1;

    /// Ends the run under way, if any, keeping it as the level's last run, unfinished (the
    /// game quits). Does nothing between runs.
    void endRun();

    /// Whether a run is being recorded.
    bool recording() const { return m_Writer != nullptr; }

private:
    void begin(const OverlayState& shown);
    void addSounds();
    void end(bool finished, const OverlayState& shown);

    ReplayStore m_Store;
    std::uint32_t m_Width, m_Height;
    std::FILE* m_Log;

    std::mutex m_SoundsLock;          ///< guards m_Queued
    std::vector<ReplaySound> m_Queued; ///< sounds started since the last frame taken (times absolute)
    std::vector<ReplaySound> m_Taken;  ///< the queue taken by the frame under way, reused

    std::unique_ptr<ReplayWriter> m_Writer; ///< the run under way; null between runs
    ReplayFrame m_Frame;                    ///< reused from frame to frame
    ReplayHeader m_Header;                  ///< what is known of the run from its start
    ReplayLevel m_Level;
    OverlayState m_LastShown;               ///< the run's newest frame's overlay
    std::int64_t m_Start = 0;               ///< the run's first frame's time
    std::uint64_t m_BoxesHash = 0;          ///< of the run's first frame
    int m_RunNumber = -1;                   ///< levelsStarted of the newest run begun
};
