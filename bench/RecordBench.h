#pragma once

/// What recording costs the frame: the copy of the shown frame into a replay frame and its
/// coding into the writer, on the thread that draws (ReplayFrame::copyFrom + ReplayWriter::addFrame).
struct RecordFigures {
    double meanMs = 0;      ///< per frame
    double worstMs = 0;     ///< the slowest frame
    double bytesPerMinute = 0; ///< compressed replay size for a minute of play
    int frames = 0;         ///< frames measured
    bool measured = false;  ///< false without the baked character
};

/// Plays the largest layout with three figures thrown into it for `frames` frames of 16 ms,
/// the physics stepped between them as the game paces it, and times each frame's recording.
/// Needs the baked character under data/ (run from the build folder).
RecordFigures measureRecording(int frames);
