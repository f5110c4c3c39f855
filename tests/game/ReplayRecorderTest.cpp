#include "game/ReplayRecorder.h"

#include "CapturedLog.h"
#include "FigureWorld.h"
#include "game/FrameSnapshot.h"
#include "game/GameFlow.h"
#include "game/Keys.h"
#include "game/ReplayCodec.h"
#include "game/ReplayFile.h"
#include "game/ReplayWriter.h"
#include "System/Clock.h"

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using QuarnTest::CapturedLog;

constexpr std::int64_t s_FrameMs = 16;
constexpr std::uint32_t s_Width = 800, s_Height = 600;

ReplayRecorder* s_Listening = nullptr;

/// The sound listener the window installs, on this test's clock.
void soundStarted(GameSound sound) {
    s_Listening->soundStarted(sound, static_cast<std::int64_t>(Quarn::CppHelpers::milliseconds()));
}

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

/// What a replay file holds, read back through the reader a player's watching uses.
struct Played {
    ReplayHeader header;
    std::vector<std::int64_t> frameTimes;
    std::vector<int> phases;
    std::vector<ReplaySound> sounds;
    std::uint64_t firstBoxes = 0;
};

Played play(const std::string& path) {
    const ReplayFile file = ReplayFile::read(path);
    Played played;
    played.header = file.header();
    ReplayFile::Cursor cursor(file);
    ReplayFrame frame;
    std::vector<ReplaySound> sounds;
    while (cursor.next(frame, sounds)) {
        if (played.frameTimes.empty())
            played.firstBoxes = ReplayCodec::boxesHash(frame);
        played.frameTimes.push_back(frame.timeMs);
        played.phases.push_back(frame.overlay.gameState);
        played.sounds.insert(played.sounds.end(), sounds.begin(), sounds.end());
    }
    return played;
}

/// The game as the window runs it, minus the window: the title, keys, and frames copied by the
/// game core and handed to a recorder keeping its runs in a scratch folder.
class Recording : public QuarnTest::FigureWorld {
protected:
    void SetUp() override {
        FigureWorld::SetUp();
        gameState = GameTitle;
        levelCounter = 0;
        m_Recorder = std::make_unique<ReplayRecorder>(ReplayStore(m_Store.folder()), s_Width, s_Height, m_Log.file());
        s_Listening = m_Recorder.get();
        setSoundListener(&soundStarted);
    }
    void TearDown() override {
        setSoundListener(nullptr);
        s_Listening = nullptr;
        m_Recorder.reset();
        FigureWorld::TearDown();
    }

    /// Frames as the window shows them, s_FrameMs apart.
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            frame();
    }
    /// One frame as the window shows it; the number the recorder gives it.
    std::int64_t frame() {
        animateGame(cameraHomeView(), s_Width, s_Height, static_cast<std::int64_t>(clock.now()), s_FrameMs);
        CapturedLog gameLog;
        copyFrame(m_Frame, cameraHomeView(), gameLog.file());
        const std::int64_t number = m_Recorder->frameShown(m_Frame);
        clock.advance(s_FrameMs);
        return number;
    }
    /// Every target box laid low: the next frame completes the level.
    static void knockEverythingDown() {
        for (std::int32_t i = 0; i < crateCount; ++i)
            if (!isSupportBox(i)) {
                const dReal* p = dBodyGetPosition(crateBodies[i]);
                dBodySetPosition(crateBodies[i], p[0], p[1], 0.5);
            }
    }
    std::string last() const { return m_Store.lastReplayPath(ReplayLevel::builtIn(1)); }
    std::string best() const { return m_Store.bestReplayPath(ReplayLevel::builtIn(1)); }

    const ReplayStore m_Store{m_Dir.file("replays")};
    CapturedLog m_Log;
    std::unique_ptr<ReplayRecorder> m_Recorder;
    FrameSnapshot m_Frame;
};

TEST_F(Recording, AWonLevelIsKeptAsLastAndBestWithItsFramesAndSoundsByTheTimeItsCompleteScreenShows) {
    frames(3); // the title: no run
    EXPECT_FALSE(m_Recorder->recording());
    handleKey(' ');
    frames(4);
    ASSERT_TRUE(m_Recorder->recording());
    throwFigure();
    frames(3);
    knockEverythingDown();
    frames(1);
    ASSERT_EQ(gameState, GameLevelComplete);
    EXPECT_FALSE(m_Recorder->recording()) << "the run ends with the frame that shows the level complete";
    ASSERT_TRUE(exists(best())) << m_Log.text();

    const Played run = play(last());
    EXPECT_EQ(run.header.level, 1);
    EXPECT_EQ(run.header.layout, 0);
    EXPECT_EQ(run.header.gameVersion, ReplayWriter::gameVersion());
    EXPECT_TRUE(run.header.finished);
    EXPECT_EQ(run.header.score, guysThrown);
    EXPECT_EQ(run.header.width, s_Width);
    EXPECT_EQ(run.header.height, s_Height);
    EXPECT_EQ(run.header.boxesHash, run.firstBoxes);
    EXPECT_EQ(run.header.frameCount, 8u);
    EXPECT_EQ(run.header.durationMs, 7 * s_FrameMs);
    const std::vector<std::int64_t> times = {0, 16, 32, 48, 64, 80, 96, 112};
    EXPECT_EQ(run.frameTimes, times);
    EXPECT_EQ(run.phases.front(), GamePlaying);
    EXPECT_EQ(run.phases.back(), GameLevelComplete);
    // The throw came between the fourth and fifth frames; the win with the last.
    ASSERT_EQ(run.sounds.size(), 2u);
    EXPECT_EQ(run.sounds[0].sound, GameSound::Throw);
    EXPECT_EQ(run.sounds[0].timeMs, 64);
    EXPECT_EQ(run.sounds[1].sound, GameSound::Win);
    EXPECT_EQ(run.sounds[1].timeMs, 112);
    EXPECT_EQ(play(best()).frameTimes, times);

    frames(5); // the level-complete screen stays: no new run
    EXPECT_FALSE(m_Recorder->recording());
    EXPECT_EQ(play(last()).header.frameCount, 8u);
}

TEST_F(Recording, NumbersTheFramesOfEachRunFromZero) {
    EXPECT_EQ(frame(), ReplayRecorder::s_NotRecorded) << "the title is no run";
    handleKey(' ');
    for (std::int64_t i = 0; i < 3; ++i)
        EXPECT_EQ(frame(), i);
    handleKey('r');
    EXPECT_EQ(frame(), 0) << "a restart begins a new run";
    EXPECT_EQ(frame(), 1);
    knockEverythingDown();
    EXPECT_EQ(frame(), 2) << "the frame that shows the level complete is the run's last";
    ASSERT_EQ(gameState, GameLevelComplete);
    EXPECT_EQ(frame(), ReplayRecorder::s_NotRecorded) << "the level-complete screen after it";
}

TEST_F(Recording, RestartAndQuitKeepTheRunUnderWayAsAnUnfinishedLastAndLeaveTheBest) {
    handleKey(' ');
    frames(2);
    knockEverythingDown();
    frames(1);
    ASSERT_TRUE(exists(best()));
    const std::uint32_t bestFrames = play(best()).header.frameCount;

    // Level 2 is played and restarted with a figure thrown: that run is its last, unfinished.
    handleKey(' ');
    frames(3);
    throwFigure();
    frames(2);
    handleKey('r');
    frames(1);
    const std::string last2 = m_Store.lastReplayPath(ReplayLevel::builtIn(2));
    const Played restarted = play(last2);
    EXPECT_FALSE(restarted.header.finished);
    EXPECT_EQ(restarted.header.score, 1);
    EXPECT_EQ(restarted.header.frameCount, 5u);
    EXPECT_FALSE(exists(m_Store.bestReplayPath(ReplayLevel::builtIn(2))));
    EXPECT_TRUE(m_Recorder->recording()) << "the restart began a new run";

    // Quitting ends the new run, two frames long, as the last.
    frames(1);
    m_Recorder->endRun();
    EXPECT_FALSE(m_Recorder->recording());
    const Played quit = play(last2);
    EXPECT_FALSE(quit.header.finished);
    EXPECT_EQ(quit.header.score, 0);
    EXPECT_EQ(quit.header.frameCount, 2u);
    EXPECT_EQ(quit.frameTimes.front(), 0) << "the new run counts from its own first frame";
    m_Recorder->endRun(); // nothing under way: nothing written
    EXPECT_EQ(play(last2).header.frameCount, 2u);

    EXPECT_EQ(play(best()).header.frameCount, bestFrames) << "level 1's best is untouched";
}

} // namespace
