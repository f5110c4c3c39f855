/*
 * Tests the keys that start and end watching a replay or par run, from the title and
 * level-complete screens and from the command line. SetUp points XDG_DATA_HOME at a scratch folder
 * so ReplayStore::fromEnvironment resolves best and last replay paths there. It also swaps the
 * shell's quit for a recorder and the sound player for a counter, and TearDown stops any watch
 * before restoring all three. writeRun writes a short finished replay whose header score is the
 * figure count that the watched overlay reports. Tests drive handleKey, handleRawKey and
 * handleEscape, then read watching(), notice and gameState.
 */
#include "FigureWorld.h"
#include "ScratchDir.h"

#include "game/GameFlow.h"
#include "game/Keys.h"
#include "game/LevelChoice.h"
#include "game/ReplayStore.h"
#include "game/ReplayWatch.h"
#include "game/ReplayWriter.h"
#include "game/ShellServices.h"
#include "game/Sounds.h"
#include "game/Watching.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using QuarnTest::FigureWorld;

// Each quit the shell was asked for, in order; cleared in SetUp so every test starts empty.
std::vector<std::string> s_ShellCalls;
// Sounds that reached countPlayed with data; reset in SetUp.
int s_Played = 0;

// Stands in as the game's sound player, counting only calls whose sound pointer is non-null.
void countPlayed(const void* sound, std::size_t, std::uint32_t) {
    if (sound != nullptr)
        ++s_Played;
}

/// A short finished run of `level` that took `figures` figures, as the store keeps one.
void writeRun(const std::string& path, int level, int figures) {
    // Five frames 20 ms apart, all in the playing phase, with guysThrown counting 0 to 4.
    ReplayWriter writer;
    for (int i = 0; i < 5; ++i) {
        ReplayFrame frame;
        frame.timeMs = 20 * i;
        frame.cameraView = Quarn::Math::Matrix4x4::identity();
        frame.overlay.gameState = GamePlaying;
        frame.overlay.levelCounter = level;
        frame.overlay.guysThrown = i;
        writer.addFrame(frame);
    }
    ReplayHeader header;
    header.gameVersion = ReplayWriter::gameVersion();
    header.level = level;
    header.layout = level;
    // The score field carries the figure count; the V test tells the best run (3) from the last
    // run (5) by it.
    header.score = figures;
    header.finished = true;
    header.width = 640;
    header.height = 480;
    // The store's folders do not exist yet under the scratch data home, so the parent is made
    // before saving.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ReplayWriter::save(path, writer.finish(header));
}

/// The keys of the title and level-complete screens that watch, with the player's replay folder
/// in a scratch folder.
class WatchKeys : public FigureWorld {
protected:
    void SetUp() override {
        FigureWorld::SetUp();
        // Whether the variable was set, and its value, are kept apart so TearDown can either
        // restore it or unset it.
        const char* old = std::getenv("XDG_DATA_HOME");
        m_OldDataHome = old != nullptr ? old : "";
        m_HadDataHome = old != nullptr;
        // Replays the store finds or writes then live under the scratch folder and not the
        // player's own.
        setenv("XDG_DATA_HOME", m_Data.file("").c_str(), 1);
        s_ShellCalls.clear();
        // Records the request instead of ending the test program.
        shellServices.quit = [] { s_ShellCalls.push_back("quit"); };
        s_Played = 0;
        setSoundPlayer(&countPlayed);
        notice = OverlayNotice::None;
        gameState = GameTitle;
        // Level 1 is the level whose replays the tests write.
        chooseTitleLevel(1);
    }
    void TearDown() override {
        // A watch left running by a failed check is ended before the sound player and shell
        // services it uses are reset.
        if (watching())
            stopWatching();
        setSoundPlayer(nullptr);
        shellServices = ShellServices();
        if (m_HadDataHome)
            setenv("XDG_DATA_HOME", m_OldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        FigureWorld::TearDown();
    }

    // Made anew on each call from XDG_DATA_HOME, so it sees the scratch folder set in SetUp.
    ReplayStore store() const { return ReplayStore::fromEnvironment(); }

    QuarnTest::ScratchDir m_Data;
    std::string m_OldDataHome;
    bool m_HadDataHome = false;
};

// First no replay exists, then the best-run file is damaged; each time V only sets a notice and
// stays on the title.
TEST_F(WatchKeys, VWithoutAReplayOrWithADamagedOneOnlySaysSo) {
    handleKey('v');
    EXPECT_FALSE(watching());
    EXPECT_EQ(notice, OverlayNotice::NoReplay);

    const std::string best = store().bestReplayPath(ReplayLevel::builtIn(1));
    std::filesystem::create_directories(std::filesystem::path(best).parent_path());
    // The file is cut short after its opening text, so V reports it unreadable rather than
    // missing.
    std::ofstream(best, std::ios::binary) << "TWREPLAY but nothing after it";
    handleKey('v');
    EXPECT_FALSE(watching());
    EXPECT_EQ(notice, OverlayNotice::ReplayUnreadable);
    EXPECT_EQ(gameState, GameTitle);

    // The notice does not follow the player into the level.
    handleKey(' ');
    EXPECT_EQ(gameState, GamePlaying);
    EXPECT_EQ(notice, OverlayNotice::None);
}

// On the title V plays the title level's best run; after a level it plays the last run. Figure
// counts 3 and 5 tell which file was opened.
TEST_F(WatchKeys, VWatchesTheTitleLevelsBestAndTheCompletedLevelsLastRun) {
    struct Case {
        GamePhase phase;
        bool best;
        int figures;
    };
    const Case cases[] = {{GameTitle, true, 3}, {GameLevelComplete, false, 5}};
    writeRun(store().bestReplayPath(ReplayLevel::builtIn(1)), 1, 3);
    writeRun(store().lastReplayPath(ReplayLevel::builtIn(1)), 1, 5);
    for (const Case& c : cases) {
        gameState = c.phase;
        // Re-chosen on each pass so both phases look up level 1.
        chooseTitleLevel(1);
        if (c.phase == GameLevelComplete)
            levelCounter = 1; // the level just played, as shown
        handleKey('v');
        ASSERT_TRUE(watching()) << "phase " << c.phase;
        FrameSnapshot shown;
        ASSERT_TRUE(showWatched(shown));
        EXPECT_EQ(shown.overlay().watch.kind, WatchKind::Replay);
        EXPECT_EQ(shown.overlay().watch.figures, c.figures) << (c.best ? "the best run" : "the last run");
        // q ends the watch and returns to the phase it began in, without asking the shell to quit.
        handleKey('q');
        EXPECT_FALSE(watching());
        EXPECT_EQ(gameState, c.phase) << "back where the watching began";
    }
    EXPECT_TRUE(s_ShellCalls.empty()) << "q went back, it did not quit";
}

// While watching, letters and raw keys that act in the game change none of the watched state and
// make no figure.
TEST_F(WatchKeys, WhileWatchingOnlyTheWatchKeysAct) {
    writeRun(store().bestReplayPath(ReplayLevel::builtIn(1)), 1, 3);
    handleKey('v');
    ASSERT_TRUE(watching());
    const bool boxes = showRagdollBoxes;
    const bool help = helpShown;
    const bool muted = soundMuted();
    const int level = titleLevel();
    for (unsigned char key : {'b', 'c', 'e', 'r', 'm', 'h', 'v', 'p'})
        handleKey(key);
    handleRawKey(RawKeyLeft);
    handleRawKey(RawKeyF1);
    EXPECT_EQ(showRagdollBoxes, boxes);
    EXPECT_EQ(helpShown, help);
    EXPECT_EQ(soundMuted(), muted);
    EXPECT_EQ(titleLevel(), level);
    EXPECT_TRUE(figures.empty());

    FrameSnapshot shown;
    // Space toggles pause and Right toggles fast play; pressing each a second time turns it off
    // again.
    handleKey(' ');
    handleRawKey(RawKeyRight);
    showWatched(shown);
    EXPECT_TRUE(shown.overlay().watch.paused);
    EXPECT_TRUE(shown.overlay().watch.fast);
    EXPECT_EQ(gameState, GameTitle) << "space paused, it started no level";
    handleKey(' ');
    handleRawKey(RawKeyRight);
    showWatched(shown);
    EXPECT_FALSE(shown.overlay().watch.paused);
    EXPECT_FALSE(shown.overlay().watch.fast);

    // The game's own sounds are held while watching; the recording's are heard.
    playSound(GameSound::Argh);
    // The game sound was held, so the counting player saw nothing.
    EXPECT_EQ(s_Played, 0);
    // handleEscape returns true when it used Esc to end the watch, false when it leaves quitting
    // to the framework.
    EXPECT_TRUE(handleEscape()) << "Esc goes back instead of quitting";
    EXPECT_FALSE(watching());
    EXPECT_FALSE(handleEscape()) << "Esc with nothing watched is the framework's quit";
    EXPECT_TRUE(s_ShellCalls.empty());
}

TEST_F(WatchKeys, PWithoutAParRunOnlySaysSo) {
    // A built-in level's par run is found below the working folder: none is in this one.
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder is the empty scratch folder only while p is handled; it is switched back
    // before any check, so a failing check does not leave the process there.
    std::filesystem::current_path(m_Data.file(""));
    gameState = GameLevelComplete;
    handleKey('p');
    std::filesystem::current_path(before);
    EXPECT_FALSE(watching());
    EXPECT_EQ(notice, OverlayNotice::NoParRun);

    // While playing, p and v must leave the notice as None.
    gameState = GamePlaying;
    notice = OverlayNotice::None;
    handleKey('p');
    handleKey('v');
    EXPECT_EQ(notice, OverlayNotice::None) << "v and p act only on the title and after a level";
}

// Started with true, leaving the watch asks the shell to quit once, whether by q on a replay or
// Esc on a par run; the recorder shows one quit per watch.
TEST_F(WatchKeys, WatchingFromTheCommandLineEndsTheProgramOnTheWayBack) {
    const std::string path = m_Data.file("run.twreplay");
    writeRun(path, 4, 2);
    startWatching(openWatch(path, WatchKind::Replay), true);
    handleKey('q');
    EXPECT_FALSE(watching());
    EXPECT_EQ(s_ShellCalls, std::vector<std::string>{"quit"});
    startWatching(openWatch(path, WatchKind::Par), true);
    EXPECT_TRUE(handleEscape());
    EXPECT_EQ(s_ShellCalls, (std::vector<std::string>{"quit", "quit"}));
}

// A file cut off inside its opening text makes openWatch throw Fatal with the path in its message.
TEST_F(WatchKeys, AFileThatDoesNotReadIsRefusedNamingIt) {
    const std::string path = m_Data.file("cut.twreplay");
    std::ofstream(path, std::ios::binary) << "TWREPL";
    try {
        openWatch(path, WatchKind::Replay);
        FAIL() << "a cut file was opened";
    } catch (const Quarn::Errors::Fatal& e) {
        EXPECT_NE(std::string(e.message()).find(path), std::string::npos) << e.message();
    }
}

} // namespace
