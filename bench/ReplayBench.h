#pragma once

/// What recording a replay costs, measured on a busy headless run: figures thrown one after
/// the other into the largest layout, flying, falling and lying in the scene, every frame
/// recorded as the window records it on its render thread.
struct ReplayFigures {
    double meanMs = 0;           ///< ReplayFrame::copyFrom + ReplayWriter::addFrame, per frame
    double medianMs = 0;         ///< the same, the median frame
    double worstMs = 0;          ///< the slowest frame's
    double finishMs = 0;         ///< ReplayWriter::finish at the run's end, once
    double megabytesPerMinute = 0; ///< the whole file (header and records) per minute of play
    double playSeconds = 0;      ///< the run's play time
    int frames = 0;              ///< frames recorded
    int throws = 0;              ///< figures thrown
    double parMegabytesPerMinute = 0; ///< the busiest baked par run's file per minute of its play
    int parLevel = -1;           ///< the level of that par run; -1 when none is baked
    double load = 0;             ///< one-minute load average while measuring
    bool measured = false;       ///< false without the baked character under data/
};

/// Plays playSeconds of the largest layout headless (frames of 15 ms, each caught up by the
/// physics), a figure thrown every two seconds, the level built again when it is won, and
/// times each frame's recording; then reads every baked par run (data/replays) for the largest
/// file per minute of its play (frames of 15 ms). Run from the build folder, which holds the
/// baked data/.
ReplayFigures measureReplay(double playSeconds);
