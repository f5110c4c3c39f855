/*
 * Plays a replay back on a clock of its own. The constructor takes the first frame as the one
 * shown, starts the clock at its time and reads one frame ahead. advance moves the clock, swaps in
 * the frame read ahead for as long as the clock has reached its time, and then releases the sounds
 * that are due. The sounds read with each frame are appended to one pending queue, which is
 * consumed from an index because frames are read in order.
 */
#include "game/ReplayWatch.h"

#include "System/Fatal.h"

#include <utility>

namespace {

/// How much faster than recorded "fast" plays.
constexpr double s_FastPace = 2.0;

} // namespace

ReplayWatch::ReplayWatch(ReplayFile file, WatchKind kind, const std::string& name)
    : m_File(std::move(file)), m_Cursor(m_File), m_Kind(kind) {
    if (!m_Cursor.next(m_Shown, m_Read))
        throw Quarn::Errors::Fatal("%s: holds no frame to show", name.c_str());
    m_Pending.assign(m_Read.begin(), m_Read.end());
    // Starting at the first frame's time puts it on screen at once; sounds at or before that time
    // fall due on the first advance.
    m_Clock = static_cast<double>(m_Shown.timeMs);
    readNext();
}

void ReplayWatch::readNext() {
    m_HasNext = m_Cursor.next(m_Next, m_Read);
    if (m_HasNext)
        m_Pending.insert(m_Pending.end(), m_Read.begin(), m_Read.end());
}

void ReplayWatch::advance(double elapsedMs, std::vector<GameSound>& due) {
    due.clear();
    if (!m_Paused && elapsedMs > 0)
        m_Clock += elapsedMs * (m_Fast ? s_FastPace : 1.0);
    // One advance can pass several frames when drawing lags behind; holding() stops the loop once
    // at the held frame.
    while (m_HasNext && static_cast<double>(m_Next.timeMs) <= m_Clock && !holding()) {
        std::swap(m_Shown, m_Next);
        ++m_ShownNumber;
        readNext();
    }
    release(due);
}

bool ReplayWatch::holding() {
    // Answers true only once: when the held frame is on screen and the loop would step past it.
    // After that, m_Held lets the loop go on.
    if (m_ShownNumber != m_HoldFrame || m_Held)
        return false;
    m_Held = true;
    return true;
}

void ReplayWatch::release(std::vector<GameSound>& due) {
    while (m_FirstPending < m_Pending.size() &&
           static_cast<double>(m_Pending[m_FirstPending].timeMs) <= m_Clock)
        due.push_back(m_Pending[m_FirstPending++].sound);
    // What has been played is dropped now and then, so that a long run keeps a short queue.
    if (m_FirstPending == m_Pending.size()) {
        m_Pending.clear();
        m_FirstPending = 0;
    }
}

WatchOverlay ReplayWatch::overlay() const {
    WatchOverlay watch;
    watch.kind = m_Kind;
    watch.paused = m_Paused;
    watch.fast = m_Fast;
    watch.figures = header().score;
    watch.par = header().par;
    watch.width = static_cast<int>(header().width);
    watch.height = static_cast<int>(header().height);
    return watch;
}

void ReplayWatch::showIn(FrameSnapshot& shown) const {
    m_Shown.showIn(shown);
    shown.markWatched(overlay());
}
