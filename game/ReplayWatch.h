#pragma once

#include "game/FrameSnapshot.h"
#include "game/OverlayState.h"
#include "game/ReplayFile.h"
#include "game/ReplayFrame.h"
#include "game/Sounds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// One recording being watched: a replay file played back on a clock of its own. The clock
/// runs with the time the caller gives it (twice that while fast, none while paused); the
/// frame shown is the latest recorded frame whose time the clock has reached, and each
/// recorded sound falls due once, when the clock reaches its time. At the end the last frame
/// stays on screen until the watcher goes back.
///
/// Holds the file whole; it is neither copied nor moved (its cursor points into the file).
class ReplayWatch {
public:
    /// Watches `file` as `kind` (Replay or Par); `name` is what messages call it. Throws
    /// Quarn::Errors::Fatal "NAME: ..." when the file holds no frame to show.
    ReplayWatch(ReplayFile file, WatchKind kind, const std::string& name);
    ReplayWatch(const ReplayWatch&) = delete;
    ReplayWatch& operator=(const ReplayWatch&) = delete;

    /// Moves the clock on by `elapsedMs` of real time and puts the sounds that fell due, in
    /// the order they were recorded, into `due` (emptied first).
    void advance(double elapsedMs, std::vector<GameSound>& due);

    /// Stops the clock, or starts it again.
    void togglePause() { m_Paused = !m_Paused; }
    /// Twice the recorded pace, or back to it.
    void toggleFast() { m_Fast = !m_Fast; }
    /// Never lets the clock skip frame `number` (counted from 0): the first advance that would
    /// step past it leaves it on screen instead, so that a window drawing slower than the
    /// recording still draws it once (for taking its picture). The clock runs on meanwhile and
    /// the next advance catches up. s_NoHold, the default, holds nothing.
    void holdFrame(std::int64_t number) { m_HoldFrame = number; }
    static constexpr std::int64_t s_NoHold = -1;

    /// Whether the last frame is on screen (the clock has reached it).
    bool ended() const { return !m_HasNext; }
    /// The playback clock, in the recording's ms.
    double clockMs() const { return m_Clock; }
    /// The recorded frame to show now.
    const ReplayFrame& frame() const { return m_Shown; }
    /// Its number in the recording, counted from 0.
    std::int64_t frameNumber() const { return m_ShownNumber; }
    /// What the file's header says of the run.
    const ReplayHeader& header() const { return m_File.header(); }
    /// How it is watched, for the overlay.
    WatchOverlay overlay() const;

    /// Puts the frame to show now into `shown`, marked as watched, for the renderer.
    void showIn(FrameSnapshot& shown) const;

private:
    void readNext();
    bool holding();
    void release(std::vector<GameSound>& due);

    ReplayFile m_File;
    ReplayFile::Cursor m_Cursor;
    WatchKind m_Kind;
    ReplayFrame m_Shown;
    ReplayFrame m_Next;
    bool m_HasNext = false;
    std::int64_t m_ShownNumber = 0;
    std::int64_t m_HoldFrame = s_NoHold;
    bool m_Held = false;                ///< the held frame has stayed through one advance already
    std::vector<ReplaySound> m_Pending; ///< read, in recorded order, not yet due
    std::vector<ReplaySound> m_Read;    ///< reused by readNext
    std::size_t m_FirstPending = 0;
    double m_Clock = 0;
    bool m_Paused = false;
    bool m_Fast = false;
};
