/*
 * Tests the store that files replay runs in a folder. It checks how the folder comes from the
 * data-home and home variables, and how file names tell built-in levels (a two-digit number) from
 * level files (sixteen hex digits of their hash). It also checks which kept runs replace the best.
 * Each keep writes the run as the level's last. A run becomes the best only when it is finished
 * and threw fewer figures than the best on file, or when that best can't be read or is of other
 * boxes; those two cases are logged. A folder that can't be made keeps nothing and says why.
 */
#include "game/ReplayStore.h"

#include "CapturedLog.h"
#include "ScratchDir.h"
#include "game/ReplayFile.h"
#include "game/ReplayWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

using QuarnTest::CapturedLog;
using QuarnTest::ScratchDir;

// The boxes hash of every run meant to count as the same boxes; the OtherBoxes case writes its
// earlier best with 99 instead.
constexpr std::uint64_t s_Boxes = 0x1234;

/// A one-frame replay whose header says `score`, `finished` and boxes `boxesHash`.
std::vector<std::uint8_t> run(std::int32_t score, bool finished, std::uint64_t boxesHash, ReplayHeader& header) {
    // `header` is an out-parameter, filled with the fields the returned bytes carry, so the caller
    // can hand the same header to keep alongside them.
    ReplayWriter writer;
    writer.addFrame(ReplayFrame());
    // Reset first, because one test passes the same header to two calls and fields from the first
    // must not carry over.
    header = ReplayHeader();
    header.level = 3;
    header.layout = 2;
    header.boxesHash = boxesHash;
    header.score = score;
    header.finished = finished;
    header.width = 640;
    header.height = 480;
    return writer.finish(header);
}

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// An absolute data home wins; an unset, relative or empty one falls back to home's .local/share;
// with no absolute home either, the folder is empty.
TEST(ReplayStore, FolderComesFromTheDataHomeElseHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/data", "/home/p", "/data/tumblewreck/replays"},
        {nullptr, "/home/p", "/home/p/.local/share/tumblewreck/replays"},
        {"relative/data", "/home/p", "/home/p/.local/share/tumblewreck/replays"},
        {"", "/home/p", "/home/p/.local/share/tumblewreck/replays"},
        {nullptr, nullptr, ""},
        {"relative", "also-relative", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplayStore::folderFor(c.xdg, c.home), c.folder)
            << (c.xdg ? c.xdg : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    // This last check reads the real environment, so the test runner must set XDG_DATA_HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(xdg, nullptr) << "the tests run with a data home of their own";
    EXPECT_EQ(ReplayStore::fromEnvironment().folder(), std::string(xdg) + "/tumblewreck/replays");
}

TEST(ReplayStore, FileNamesTellLevelsAndLevelFilesApart) {
    const ReplayStore store("/r");
    EXPECT_EQ(store.lastReplayPath(ReplayLevel::builtIn(3)), "/r/level-03-last.twreplay");
    EXPECT_EQ(store.bestReplayPath(ReplayLevel::builtIn(3)), "/r/level-03-best.twreplay");
    EXPECT_EQ(store.lastReplayPath(ReplayLevel::builtIn(0)), "/r/level-00-last.twreplay");
    // A level file's hash is written as sixteen lower-case hex digits with leading zeros, so 0xab
    // becomes 00000000000000ab.
    EXPECT_EQ(store.bestReplayPath(ReplayLevel::customLevel(0xab)), "/r/custom-00000000000000ab-best.twreplay");
    EXPECT_EQ(store.lastReplayPath(ReplayLevel::customLevel(0xfedcba9876543210ull)),
              "/r/custom-fedcba9876543210-last.twreplay");

    OverlayState shown;
    shown.levelCounter = 7;
    EXPECT_EQ(store.lastReplayPath(ReplayLevel::of(shown)), "/r/level-07-last.twreplay");
    // Once a hash is set, it names the file even though levelCounter still says 7.
    shown.customLevelHash = 0xab;
    EXPECT_EQ(store.lastReplayPath(ReplayLevel::of(shown)), "/r/custom-00000000000000ab-last.twreplay")
        << "a level file is named by its hash whatever level number is shown";

    // An empty folder gives empty paths, not names relative to the working directory.
    const ReplayStore none("");
    EXPECT_EQ(none.lastReplayPath(ReplayLevel::builtIn(3)), "");
    EXPECT_EQ(none.bestReplayPath(ReplayLevel::builtIn(3)), "");
}

TEST(ReplayStore, KeepsEveryRunAsTheLastAndOnlyABetterFinishedOneAsTheBest) {
    enum Best { NoBest, Score5, Unreadable, OtherBoxes };
    struct Case {
        const char* what;
        Best before;
        std::int32_t score;
        bool finished;
        bool becomesBest;
        const char* said; ///< in the log, "" for nothing
    };
    const Case cases[] = {
        {"first finished run", NoBest, 9, true, true, ""},
        {"fewer figures", Score5, 4, true, true, ""},
        {"more figures", Score5, 6, true, false, ""},
        {"as many figures", Score5, 5, true, false, ""},
        {"unfinished with fewer figures", Score5, 1, false, false, ""},
        {"unfinished and no best yet", NoBest, 1, false, false, ""},
        {"best cannot be read", Unreadable, 8, true, true, "this run replaces it as the best"},
        {"best of other boxes", OtherBoxes, 8, true, true, "the best run kept is of other boxes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const ReplayStore store(dir.file("nested/replays"));
        const ReplayLevel level = ReplayLevel::builtIn(3);
        const std::string best = store.bestReplayPath(level);
        ReplayHeader header;
        CapturedLog log;
        // Writes a finished score-5 best first; with no best before, it must be taken as the best.
        if (c.before != NoBest) {
            ASSERT_TRUE(store.keep(level, header, run(5, true, c.before == OtherBoxes ? 99 : s_Boxes, header),
                                   log.file())
                            .best);
        }
        // Overwrites that best with text so that reading it fails.
        if (c.before == Unreadable)
            std::ofstream(best) << "not a replay";

        // The run under test always uses s_Boxes, so only the OtherBoxes case differs from the
        // best on file.
        const ReplayStore::Kept kept = store.keep(level, header, run(c.score, c.finished, s_Boxes, header), log.file());

        EXPECT_TRUE(kept.last);
        EXPECT_EQ(kept.best, c.becomesBest);
        const ReplayHeader last = ReplayFile::read(store.lastReplayPath(level)).header();
        EXPECT_EQ(last.score, c.score);
        EXPECT_EQ(last.finished, c.finished);
        // When no best existed and this run didn't qualify, no best file may appear at all.
        if (c.before == NoBest && !c.becomesBest) {
            EXPECT_FALSE(exists(best));
        } else {
            const ReplayHeader kept = ReplayFile::read(best).header();
            // A best that isn't replaced keeps its score of 5.
            EXPECT_EQ(kept.score, c.becomesBest ? c.score : 5);
            EXPECT_TRUE(kept.finished);
        }
        const std::string said = log.text();
        // Only the two replacing cases log anything, naming the best file's path; every other case
        // must leave the log empty.
        if (c.said[0] != '\0') {
            EXPECT_NE(said.find(best), std::string::npos) << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

TEST(ReplayStore, AFolderThatCannotBeMadeIsSaidAndKeepsNothing) {
    ScratchDir dir;
    // A plain file where the folder's parent must go, so the folder can't be created.
    std::ofstream(dir.file("file")) << "in the way";
    const ReplayStore store(dir.file("file/replays"));
    ReplayHeader header;
    CapturedLog log;
    const ReplayStore::Kept kept = store.keep(ReplayLevel::builtIn(1), header, run(2, true, s_Boxes, header), log.file());
    EXPECT_FALSE(kept.last);
    EXPECT_FALSE(kept.best);
    EXPECT_NE(log.text().find(dir.file("file/replays") + ": cannot make the replay folder"), std::string::npos)
        << log.text();

    CapturedLog none;
    // An empty folder keeps nothing either, and the log names both variables it lacked.
    EXPECT_FALSE(ReplayStore("").keep(ReplayLevel::builtIn(1), header, run(2, true, s_Boxes, header), none.file()).last);
    EXPECT_NE(none.text().find("neither XDG_DATA_HOME nor HOME"), std::string::npos) << none.text();
}

} // namespace
