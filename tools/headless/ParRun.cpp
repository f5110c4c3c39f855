#include "tools/headless/ParRun.h"

#include "System/Fatal.h"
#include "game/LevelSolutions.h"
#include "game/Pars.h"
#include "game/ReplayCodec.h"
#include "game/ReplayFile.h"
#include "game/Sounds.h"
#include "tools/headless/HeadlessGame.h"
#include "tools/headless/LevelRun.h"

namespace Headless {

namespace {

/// The run recording now, told of the game's sounds; one at a time.
ParRun* s_Recording = nullptr;

/// The solution of level in the solutions file at path.
LevelSolution storedSolution(const std::string& path, int level) {
    const SolutionsRead read = readLevelSolutions(path);
    if (read.outcome == SolutionsRead::Missing)
        throw Quarn::Errors::Fatal("%s: cannot read the level solutions", path.c_str());
    if (read.outcome != SolutionsRead::Read)
        throw Quarn::Errors::Fatal("%s", read.error.c_str());
    for (const LevelSolution& solution : read.levels)
        if (solution.level == level)
            return solution;
    throw Quarn::Errors::Fatal("%s: no stored solution for level %d", path.c_str(), level);
}

/// The game's sounds go to a run while it records, and to no one once it is done or failed.
class Listening {
public:
    Listening(ParRun* run, SoundListener listener) {
        s_Recording = run;
        setSoundListener(listener);
    }
    ~Listening() {
        setSoundListener(nullptr);
        s_Recording = nullptr;
    }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
};

} // namespace

ParRun::ParRun(const std::string& parsFile, int level) {
    const LevelSolution solution = storedSolution(parsFile, level);
    const ParsLoad pars = loadPars(parsFile);
    if (pars.missing || pars.damaged)
        throw Quarn::Errors::Fatal("%s", pars.message.c_str());
    {
        const Listening listening(this, &ParRun::heard);
        record(solution);
    }

    m_Header.level = solution.level;
    m_Header.layout = solution.layout;
    m_Header.boxesHash = m_BoxesHash;
    m_Header.par = solution.par;
    m_Header.finished = true;
    m_Header.width = static_cast<std::uint32_t>(HeadlessGame::s_Width);
    m_Header.height = static_cast<std::uint32_t>(HeadlessGame::s_Height);
    m_Bytes = m_Writer.finish(m_Header);
    // Read back as any player would: the header with its counts filled in, and a file that
    // is known to play to its end.
    const std::string name = "par run of level " + std::to_string(level);
    m_Header = ReplayFile::parse(name, m_Bytes.data(), m_Bytes.size()).header();
}

void ParRun::record(const LevelSolution& solution) {
    LevelRun run(solution.layout, solution.seed);
    run.watchFrames([this](const FrameSnapshot& shown) { keepFrame(shown); });
    const int wonWith = run.playSolution(solution, s_SettleFrames);
    if (wonWith < 0)
        throw Quarn::Errors::Fatal("level %d (layout %d): its stored %d throws no longer win it",
                                   solution.level, solution.layout, solution.par);
    if (wonWith != solution.par)
        throw Quarn::Errors::Fatal("level %d (layout %d): won with %d figures, its par is %d", solution.level,
                                   solution.layout, wonWith, solution.par);
    m_Header.score = wonWith;
    run.frames(s_CelebrationFrames);
}

void ParRun::keepFrame(const FrameSnapshot& shown) {
    m_Frame.copyFrom(shown, static_cast<std::int64_t>(m_Writer.frames()) * LevelRun::s_FrameMs);
    if (m_Writer.frames() == 0)
        m_BoxesHash = ReplayCodec::boxesHash(m_Frame);
    m_Writer.addFrame(m_Frame);
}

void ParRun::keepSound(GameSound sound) {
    m_Writer.addSound(ReplaySound{sound, static_cast<std::int64_t>(m_Writer.frames()) * LevelRun::s_FrameMs});
}

void ParRun::heard(GameSound sound) {
    if (s_Recording != nullptr)
        s_Recording->keepSound(sound);
}

} // namespace Headless
