#pragma once

#include <cstdint>

class FrameSnapshot;

// The window's recording of the runs played in it (see ReplayRecorder): the last and best run of
// every level kept in the player's replay folder. All on the thread that draws, but the sounds,
// which come from whichever thread starts them.

/// Starts recording: runs are kept in the replay folder of the environment, their pictures
/// width x height (the back buffer's), and every sound the game starts is taken.
void startRecording(std::uint32_t width, std::uint32_t height);

/// Records the frame about to be drawn, copied already (call outside worldMutex). Answers its
/// number in its run, counted from 0, or ReplayRecorder::s_NotRecorded when no run takes it;
/// nothing is recorded before startRecording.
std::int64_t recordFrame(const FrameSnapshot& frame);

/// Keeps the run under way as its level's last, unfinished, and stops recording (the game
/// quits). Call once no other thread can start a sound.
void stopRecording();
