/*
 * Tests the command-line parsers of the game. parseCommandLine sets the window size and fullscreen
 * and logs each accepted -size. checkRequestedSize refuses sizes outside 1 to 16384.
 * parseLevelOptions reads -level, -check and -edit, while parseWatchOptions and checkWatchOptions
 * read and vet -replay, -par and -export. Each case puts the program name in front of its
 * arguments, as a real argv would have, and a CapturedLog holds the exact log text to compare.
 */
#include "game/CommandLine.h"

#include "CapturedLog.h"
#include "System/Fatal.h"

#include <gtest/gtest.h>

#include <string>

#include <vector>

namespace {

// The width and height are the expected results, which are 1024x768 when no -size is accepted. The
// log must match exactly.
struct Case {
    std::vector<const char*> args; // after the program name
    std::uint32_t width, height;
    const char* log;
    bool fullscreen = false;
};

class CommandLineCases : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineCases, SetsSizeAndLogsEachAcceptedOption) {
    const Case& c = GetParam();
    std::vector<const char*> argv{"tumblewreck"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    QuarnTest::CapturedLog log;
    RequestedSize size = parseCommandLine(static_cast<int>(argv.size()), argv.data(), log.file());
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    EXPECT_EQ(log.text(), c.log);
    EXPECT_EQ(size.fullscreen, c.fullscreen);
    // sizeGiven must be true exactly when some -size was accepted, which is told by its log line.
    EXPECT_EQ(size.sizeGiven, std::string(c.log).find("Requested resolution") != std::string::npos);
}

// The cases show the rules of -size. It needs two arguments after it and takes them whatever they
// are, with atoi. A later -size overrides but each one logs. For example, "-size -fullscreen 600"
// reads -fullscreen as a width of 0, so fullscreen stays off. Likewise "-size -size 300 200" gives
// 0x300 and skips 200. Option names match only in exact case.
INSTANTIATE_TEST_SUITE_P(
    Scan, CommandLineCases,
    ::testing::Values(
        Case{{}, 1024, 768, ""}, Case{{"-size", "800", "600"}, 800, 600, "- Requested resolution: 800x600\n"},
        Case{{"-size", "800", "600", "-size", "640", "480"},
             640,
             480,
             "- Requested resolution: 800x600\n- Requested resolution: 640x480\n"},
        // Too close to the end to carry two values: ignored.
        Case{{"-size", "800"}, 1024, 768, ""}, Case{{"-size"}, 1024, 768, ""},
        Case{{"-size", "800", "600", "-size", "1"}, 800, 600, "- Requested resolution: 800x600\n"},
        // Other arguments are skipped; the numbers of an option are not rescanned.
        Case{{"-fullscreen", "-size", "1280", "720", "junk"},
             1280,
             720,
             "- Requested resolution: 1280x720\n",
             true},
        // -fullscreen anywhere, alone or after -size; never as one of -size's numbers.
        Case{{"-fullscreen"}, 1024, 768, "", true},
        Case{{"-size", "800", "600", "-fullscreen"}, 800, 600, "- Requested resolution: 800x600\n", true},
        Case{{"-size", "-fullscreen", "600"}, 0, 600, "- Requested resolution: 0x600\n", false},
        Case{{"-Fullscreen", "fullscreen"}, 1024, 768, "", false},
        Case{{"-size", "-size", "300", "200"}, 0, 300, "- Requested resolution: 0x300\n"},
        // atoi: leading digits count, non-numbers give 0.
        Case{{"-size", "wide", "480x"}, 0, 480, "- Requested resolution: 0x480\n"}));

// Each side must be from 1 to 16384. The negative width cast to unsigned becomes a huge value and
// is refused like 16385.
TEST(CommandLine, RefusesSizesThatCannotMakeAWindow) {
    struct {
        RequestedSize size;
        bool accepted;
    } cases[] = {{{1024, 768}, true},
                 {{1, 1}, true},
                 {{16384, 16384}, true},
                 {{0, 768}, false},
                 {{1024, 0}, false},
                 {{16385, 768}, false},
                 {{static_cast<std::uint32_t>(-640), 480}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height);
        if (c.accepted) {
            EXPECT_NO_THROW(checkRequestedSize(c.size));
        } else {
            // A refused size must throw Fatal with a message naming -size. Returning instead fails
            // the case.
            try {
                checkRequestedSize(c.size);
                ADD_FAILURE() << "accepted";
            } catch (const Quarn::Errors::Fatal& e) {
                EXPECT_NE(std::string(e.message()).find("-size"), std::string::npos) << e.message();
            }
        }
    }
}

// The last -level or -edit wins, and either one alone sets its flag with an empty file. Both take
// the next argument even when it looks like an option, such as "-level". -check takes every
// argument after it as a file to check. -level and -edit can be given together.
TEST(CommandLine, FindsTheLevelOptions) {
    struct {
        std::vector<const char*> args;
        bool check;
        std::vector<std::string> checks;
        bool level;
        const char* levelFile;
        bool edit = false;
        const char* editFile = "";
    } cases[] = {
        {{}, false, {}, false, ""},
        {{"-size", "800", "600", "-fullscreen"}, false, {}, false, ""},
        {{"-level", "mine.txt"}, false, {}, true, "mine.txt"},
        {{"-level", "a.txt", "-size", "800", "600", "-level", "b.txt"}, false, {}, true, "b.txt"},
        {{"-level"}, false, {}, true, ""},
        {{"-check", "a.txt", "b.txt"}, true, {"a.txt", "b.txt"}, false, ""},
        {{"-size", "800", "600", "-check", "-level"}, true, {"-level"}, false, ""},
        {{"-check"}, true, {}, false, ""},
        {{"-edit", "new.txt"}, false, {}, false, "", true, "new.txt"},
        {{"-edit", "a.txt", "-fullscreen", "-edit", "b.txt"}, false, {}, false, "", true, "b.txt"},
        {{"-edit"}, false, {}, false, "", true, ""},
        {{"-edit", "-level"}, false, {}, false, "", true, "-level"},
        {{"-level", "a.txt", "-edit", "b.txt"}, false, {}, true, "a.txt", true, "b.txt"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"tumblewreck"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const LevelOptions options = parseLevelOptions(static_cast<int>(argv.size()), argv.data());
        SCOPED_TRACE(testing::Message()
                     << c.args.size() << " arguments, the first " << (c.args.empty() ? "" : c.args[0]));
        EXPECT_EQ(options.check, c.check);
        EXPECT_EQ(options.checks, c.checks);
        EXPECT_EQ(options.level, c.level);
        EXPECT_EQ(options.levelFile, c.levelFile);
        EXPECT_EQ(options.edit, c.edit);
        EXPECT_EQ(options.editFile, c.editFile);
    }
    // The window's options read past the level's.
    const char* argv[] = {"tumblewreck", "-level", "mine.txt", "-size", "800", "600"};
    QuarnTest::CapturedLog log;
    const RequestedSize size = parseCommandLine(6, argv, log.file());
    EXPECT_EQ(size.width, 800u);
    EXPECT_EQ(size.height, 600u);
}

} // namespace

// Whichever of -replay and -par comes last wins and clears the other, as in "-par 3 -replay"
// giving parLevel -1. -par needs a plain number from 0 to 10 with no sign, suffix or leading zero,
// otherwise parLevel stays -1. -export needs a file and a replay or par run, and -par cannot go
// with -level.
TEST(CommandLine, FindsAndChecksTheWatchOptions) {
    struct {
        std::vector<const char*> args;
        bool replay, par;
        int parLevel;
        const char* clip;
        const char* refusal; ///< a word of the message, or null when the options are good
    } cases[] = {
        {{}, false, false, -1, "", nullptr},
        {{"-replay", "run.twreplay"}, true, false, -1, "", nullptr},
        {{"-par", "0"}, false, true, 0, "", nullptr},
        {{"-par", "10", "-export", "par.webm"}, false, true, 10, "par.webm", nullptr},
        {{"-par", "3", "-replay", "run.twreplay"}, true, false, -1, "", nullptr},
        {{"-replay", "run.twreplay", "-par", "7"}, false, true, 7, "", nullptr},
        {{"-replay"}, true, false, -1, "", "-replay needs"},
        {{"-par"}, false, true, -1, "", "-par needs"},
        {{"-par", "11"}, false, true, -1, "", "\"11\""},
        {{"-par", "-1"}, false, true, -1, "", "\"-1\""},
        {{"-par", "3x"}, false, true, -1, "", "\"3x\""},
        {{"-par", "003"}, false, true, -1, "", "\"003\""},
        {{"-replay", "a", "-export"}, true, false, -1, "", "-export needs the video"},
        {{"-export", "clip.mp4"}, false, false, -1, "clip.mp4", "a replay or a par run"},
        {{"-level", "mine.txt", "-par", "2"}, false, true, 2, "", "without -level"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"tumblewreck"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const int argc = static_cast<int>(argv.size());
        const WatchOptions watch = parseWatchOptions(argc, argv.data());
        SCOPED_TRACE(testing::Message() << c.args.size() << " arguments, the last "
                                        << (c.args.empty() ? "" : c.args.back()));
        EXPECT_EQ(watch.replay, c.replay);
        EXPECT_EQ(watch.par, c.par);
        EXPECT_EQ(watch.parLevel, c.parLevel);
        EXPECT_EQ(watch.clipFile, c.clip);
        // The level options come from the same arguments, so a -level beside -par reaches the
        // check.
        try {
            checkWatchOptions(watch, parseLevelOptions(argc, argv.data()));
            EXPECT_EQ(c.refusal, nullptr) << "accepted";
        } catch (const Quarn::Errors::Fatal& e) {
            // A throw is right only when the case names a refusal, and then that word must appear
            // in the message.
            ASSERT_NE(c.refusal, nullptr) << e.message();
            EXPECT_NE(std::string(e.message()).find(c.refusal), std::string::npos) << e.message();
        }
    }
}
