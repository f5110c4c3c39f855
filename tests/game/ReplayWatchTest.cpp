/*
 * Tests the player of a recorded run. A ReplayWatch built from a parsed file keeps a play clock in
 * milliseconds, moves it forward by the elapsed time given to each advance, and shows the latest
 * frame whose time the clock has reached. Pause stops the clock and fast doubles each step. Each
 * recorded sound is handed out once, into the caller's list, when the clock reaches its time. A
 * held frame survives one advance that would skip past it. The frames built here carry their own
 * index as the count of figures thrown, so a test can tell which frame is shown.
 */
#include "game/ReplayWatch.h"
#include "game/ReplayWriter.h"

#include "System/Fatal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int s_FrameMs = 10;
constexpr int s_Frames = 10; // at 0, 10, ... 90 ms

/// Frame i of a short run, told apart by its count of figures thrown.
ReplayFrame frameAt(int i) {
    ReplayFrame f;
    f.timeMs = s_FrameMs * i;
    f.cameraView = Quarn::Math::Matrix4x4::identity();
    f.overlay.gameState = GamePlaying;
    f.overlay.levelCounter = 3;
    f.overlay.guysThrown = i;
    f.overlay.now = 5000 + f.timeMs;
    return f;
}

/// A file of s_Frames frames with the given sounds, each added after the frame before its time.
ReplayFile runWith(const std::vector<ReplaySound>& sounds, int frames = s_Frames) {
    ReplayWriter writer;
    std::size_t next = 0;
    for (int i = 0; i < frames; ++i) {
        const ReplayFrame frame = frameAt(i);
        // Expects `sounds` sorted by time: each sound at or before a frame's time is written
        // before that frame, so a sound at 15 ms goes in before the frame at 20 ms.
        for (; next < sounds.size() && sounds[next].timeMs <= frame.timeMs; ++next)
            writer.addSound(sounds[next]);
        writer.addFrame(frame);
    }
    ReplayHeader header;
    header.gameVersion = ReplayWriter::gameVersion();
    header.level = 3;
    header.layout = 3;
    header.width = 640;
    header.height = 480;
    const std::vector<std::uint8_t> bytes = writer.finish(header);
    return ReplayFile::parse("run.twreplay", bytes.data(), bytes.size());
}

int shownFrame(const ReplayWatch& watch) {
    return watch.frame().overlay.guysThrown;
}

TEST(ReplayWatchTest, ShowsTheLatestFrameTheClockHasReached) {
    struct Case {
        double elapsed;
        int frame;
    };
    // Steps of the clock, one after the other, and the frame each leaves on screen.
    const Case cases[] = {{0, 0}, {9.9, 0}, {0.1, 1}, {4.0, 1}, {25.0, 3}, {0.0, 3}, {-5.0, 3}, {1000.0, 9}};
    ReplayWatch watch(runWith({}), WatchKind::Replay, "run.twreplay");
    std::vector<GameSound> due;
    double clock = 0;
    for (const Case& c : cases) {
        watch.advance(c.elapsed, due);
        // Mirrors the watch, which lets zero and negative steps leave the clock unmoved.
        clock += c.elapsed > 0 ? c.elapsed : 0;
        EXPECT_EQ(shownFrame(watch), c.frame) << "clock at " << clock << " ms";
        EXPECT_EQ(watch.frame().timeMs, s_FrameMs * c.frame);
    }
}

TEST(ReplayWatchTest, PauseStopsTheClockAndFastDoublesIt) {
    ReplayWatch watch(runWith({}), WatchKind::Par, "par.twreplay");
    std::vector<GameSound> due;
    // Traced: 20 ms shows frame 2; paused, 50 ms more leaves the clock at 20; fast, 15 ms adds 30
    // to make 50 and frame 5; normal again, 15 ms makes 65 and frame 6.
    watch.advance(20, due);
    EXPECT_EQ(shownFrame(watch), 2);

    watch.togglePause();
    EXPECT_TRUE(watch.overlay().paused);
    watch.advance(50, due);
    EXPECT_EQ(shownFrame(watch), 2);
    EXPECT_DOUBLE_EQ(watch.clockMs(), 20);

    watch.togglePause();
    watch.toggleFast();
    EXPECT_FALSE(watch.overlay().paused);
    EXPECT_TRUE(watch.overlay().fast);
    watch.advance(15, due);
    EXPECT_DOUBLE_EQ(watch.clockMs(), 50);
    EXPECT_EQ(shownFrame(watch), 5);

    watch.toggleFast();
    watch.advance(15, due);
    EXPECT_DOUBLE_EQ(watch.clockMs(), 65);
    EXPECT_EQ(shownFrame(watch), 6);
    EXPECT_EQ(watch.overlay().kind, WatchKind::Par);
}

TEST(ReplayWatchTest, EachRecordedSoundFallsDueOnceAtItsTime) {
    const std::vector<ReplaySound> sounds = {{GameSound::Argh, 0},
                                             {GameSound::Throw, 15},
                                             {GameSound::Collide, 33},
                                             {GameSound::Crack, 33},
                                             {GameSound::Win, 88}};
    ReplayWatch watch(runWith(sounds), WatchKind::Replay, "run.twreplay");
    struct Case {
        double elapsed;
        std::vector<GameSound> due;
    };
    // Each advance leaves in `due` only that step's sounds: Argh at 0 falls due even on a zero
    // step; Collide and Crack, both at 33, come together at clock 40 in recorded order; Win at 88
    // comes once at 540 and not again.
    const std::vector<Case> cases = {
        {0, {GameSound::Argh}},
        {10, {}},
        {5, {GameSound::Throw}},
        {5, {}},
        {20, {GameSound::Collide, GameSound::Crack}},
        {20, {}},
        {500, {GameSound::Win}},
        {500, {}},
    };
    std::vector<GameSound> due;
    int step = 0;
    for (const Case& c : cases) {
        watch.advance(c.elapsed, due);
        EXPECT_EQ(due, c.due) << "step " << step;
        ++step;
    }
}

TEST(ReplayWatchTest, PausedSoundsWaitForTheClock) {
    ReplayWatch watch(runWith({{GameSound::Ouch, 40}}), WatchKind::Replay, "run.twreplay");
    std::vector<GameSound> due;
    watch.togglePause();
    // While paused the clock stays at 0, so the sound at 40 waits; the next 40 ms reach exactly
    // its time, which is enough to make it due.
    watch.advance(100, due);
    EXPECT_TRUE(due.empty());
    watch.togglePause();
    watch.advance(40, due);
    EXPECT_EQ(due, std::vector<GameSound>{GameSound::Ouch});
}

TEST(ReplayWatchTest, HoldsTheLastFrameAtTheEnd) {
    ReplayWatch watch(runWith({}), WatchKind::Replay, "run.twreplay");
    std::vector<GameSound> due;
    // The last frame is at 90 ms: at 89 the watch hasn't ended, and at 90 it has, showing frame 9
    // from then on.
    watch.advance(89, due);
    EXPECT_FALSE(watch.ended());
    watch.advance(1, due);
    EXPECT_TRUE(watch.ended());
    EXPECT_EQ(shownFrame(watch), s_Frames - 1);
    watch.advance(10000, due);
    EXPECT_TRUE(watch.ended());
    EXPECT_EQ(shownFrame(watch), s_Frames - 1);
}

TEST(ReplayWatchTest, OneFrameRunHasEndedFromTheStart) {
    // A single frame is already the last, so the watch has ended before any advance.
    ReplayWatch watch(runWith({}, 1), WatchKind::Replay, "short.twreplay");
    EXPECT_TRUE(watch.ended());
    EXPECT_EQ(shownFrame(watch), 0);
}

TEST(ReplayWatchTest, ShownFrameIsTheRecordedOneMarkedAsWatched) {
    ReplayWatch watch(runWith({}), WatchKind::Replay, "run.twreplay");
    std::vector<GameSound> due;
    watch.advance(30, due);
    watch.toggleFast();
    FrameSnapshot shown;
    // showIn copies the recorded overlay and adds the watch's state; the size comes from the
    // file's 640 by 480 header.
    watch.showIn(shown);
    EXPECT_EQ(shown.overlay().guysThrown, 3);
    EXPECT_EQ(shown.overlay().levelCounter, 3);
    EXPECT_EQ(shown.overlay().watch.kind, WatchKind::Replay);
    EXPECT_TRUE(shown.overlay().watch.fast);
    EXPECT_FALSE(shown.overlay().watch.paused);
    // The recorded picture's size, which the recorded cursor is placed in.
    EXPECT_EQ(shown.overlay().watch.width, 640);
    EXPECT_EQ(shown.overlay().watch.height, 480);
}

TEST(ReplayWatchTest, HeldFrameStaysThroughOneAdvanceThatWouldSkipIt) {
    struct Case {
        std::int64_t held;
        double elapsed;
        int frame; ///< on screen after the step
    };
    // Each case starts a fresh watch and steps its clock twice by `elapsed`.
    const Case cases[] = {
        {4, 55.0, 4},   // the clock passes 4 on its way to 5: 4 stays for this draw
        {0, 35.0, 0},   // the first frame, before it was ever drawn
        {4, 20.0, 2},   // not reached yet: nothing held
        {9, 1000.0, 9}, // the last frame has nothing after it to skip to
    };
    for (const Case& c : cases) {
        ReplayWatch watch(runWith({}), WatchKind::Replay, "run.twreplay");
        watch.holdFrame(c.held);
        std::vector<GameSound> due;
        watch.advance(c.elapsed, due);
        EXPECT_EQ(shownFrame(watch), c.frame) << "holding " << c.held;
        EXPECT_EQ(watch.frameNumber(), c.frame) << "holding " << c.held;
        // Held once only: the next step catches up with the clock.
        watch.advance(c.elapsed, due);
        // The frame a plain clock shows after two steps, clamped to the last; for example, 35 ms
        // steps give 70 ms and frame 7.
        const int caughtUp = std::min(s_Frames - 1, static_cast<int>(2 * c.elapsed) / s_FrameMs);
        EXPECT_EQ(shownFrame(watch), caughtUp) << "holding " << c.held;
        EXPECT_EQ(watch.frameNumber(), caughtUp) << "holding " << c.held;
    }
}

// The same 55 ms step as the first hold case, but with nothing held it lands straight on frame 5.
TEST(ReplayWatchTest, WithoutHoldTheClockSkipsFrames) {
    ReplayWatch watch(runWith({}), WatchKind::Replay, "run.twreplay");
    std::vector<GameSound> due;
    watch.advance(55, due);
    EXPECT_EQ(shownFrame(watch), 5);
    EXPECT_EQ(watch.frameNumber(), 5);
}

} // namespace
