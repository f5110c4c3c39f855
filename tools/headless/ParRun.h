#pragma once

#include "game/ReplayFrame.h"
#include "game/ReplayHeader.h"
#include "game/ReplayWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct LevelSolution;

namespace Headless {

/// A built-in level won at its par, recorded as a replay file: the level solver's stored
/// throws played through the game core at the solver's fixed pace (LevelRun), every frame it
/// showed and every sound it started kept, from the level's first frame to the frame it is
/// complete and on into the level-complete screen for a while, so that a watcher sees it won.
/// While a throw's cursor rests before its click, the recorded throw line runs from the
/// runner's grip towards it. The same files and the same build give the same bytes. One at a
/// time (the game state is global).
class ParRun {
public:
    /// Frames after the last throw for the level to come down: far longer than the solver waits.
    static constexpr int s_SettleFrames = 600;
    /// Frames of the level-complete screen kept after the frame the level is won (1.5 s).
    static constexpr int s_CelebrationFrames = 100;

    /// Reads the solutions file at parsFile as the game does at start-up (so the overlay shows
    /// the pars) and records the run of `level`'s stored solution (the level number as shown).
    /// Throws Quarn::Errors::Fatal naming parsFile when it is missing, damaged or has no
    /// solution for level, and naming the level when its solution does not win it with
    /// exactly its par.
    ParRun(const std::string& parsFile, int level);
    ParRun(const ParRun&) = delete;
    ParRun& operator=(const ParRun&) = delete;

    /// The header of the file as a reader sees it: level, layout, boxes, par, score, frames.
    const ReplayHeader& header() const { return m_Header; }
    /// The whole replay file.
    const std::vector<std::uint8_t>& bytes() const { return m_Bytes; }

private:
    /// Plays solution from the level's first frame, keeping every frame and sound.
    void record(const LevelSolution& solution);
    /// Keeps what a frame showed, at its place on the run's fixed clock.
    void keepFrame(const FrameSnapshot& shown);
    /// Keeps a sound the game started, at the time of the frame being played.
    void keepSound(GameSound sound);
    /// The sound listener while a run records (the game tells a plain function).
    static void heard(GameSound sound);

    ReplayWriter m_Writer;
    ReplayFrame m_Frame;
    std::uint64_t m_BoxesHash = 0;
    ReplayHeader m_Header;
    std::vector<std::uint8_t> m_Bytes;
};

} // namespace Headless
