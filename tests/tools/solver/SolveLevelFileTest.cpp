// tumblewreck-solve run as a player runs it, on level files small enough to solve in seconds:
// a win written into the file must win at exactly its par when replayed on the headless game;
// bad files and options are refused before any search; the time limit ends a search that
// cannot finish in time.

#include "game/LevelFile.h"
#include "game/ScratchDir.h"
#include "tools/headless/LevelRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

/// Frames after the last throw for the level to come down: far longer than the solver waits.
constexpr int s_SettleFrames = 600;

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// What one run of the program gave.
struct Ran {
    int code = -1;
    std::string out;
    std::string err;
    double seconds = 0;
};

class SolveLevelFile : public ::testing::Test {
protected:
    /// Runs tumblewreck-solve with args, from the build folder (the tests' working folder),
    /// which holds the baked data.
    Ran solve(const std::string& args) const {
        const std::string out = m_Dir.file("out.log"), err = m_Dir.file("err.log");
        const std::string command =
            std::string("'") + TUMBLEWRECK_SOLVE + "' " + args + " >'" + out + "' 2>'" + err + "'";
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        Ran ran;
        ran.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ran.out = contentOf(out);
        ran.err = contentOf(err);
        return ran;
    }
    std::string level(const char* name, const std::string& text) const {
        const std::string path = m_Dir.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    QuarnTest::ScratchDir m_Dir;
};

TEST_F(SolveLevelFile, WritesAWinThatReplaysAtExactlyItsPar) {
    // A stored solution that cannot win (one throw into the sky's corner) is replaced.
    const std::string head = "# One gate, wide and low: a few figures bring its beam down.\n"
                             "title One gate\n\n"
                             "gate -3 2 6 3   # the whole width\n";
    const std::string path = level("gate.txt", head + "solution seed 1 par 1\n  throw 1 0 0\n# the end\n");
    const Ran first = solve("--seconds 120 --jobs 2 --write '" + path + "'");
    ASSERT_EQ(first.code, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("\"One gate\" (" + path + "): won with "), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("the par 1 " + path + " held no longer wins when replayed"), std::string::npos)
        << first.out;
    EXPECT_NE(first.err.find("boxes down"), std::string::npos) << "the progress, line by line: " << first.err;
    EXPECT_EQ(first.err.find('\r'), std::string::npos) << "not a terminal: nothing redrawn in place";

    const std::string written = contentOf(path);
    EXPECT_EQ(written.substr(0, head.size()), head) << "the file's own lines stay";
    EXPECT_NE(written.find("# the end\n"), std::string::npos) << written;
    const LevelFile file = LevelFile::read(path);
    ASSERT_TRUE(file.good()) << written;
    ASSERT_NE(file.solution(), nullptr) << written;
    const int par = file.solution()->par;
    EXPECT_NE(first.out.find("won with " + std::to_string(par) + " figure"), std::string::npos) << first.out;
    EXPECT_EQ(Headless::LevelRun::replay(file, *file.solution(), s_SettleFrames), par)
        << "the written throws must win with exactly the par written";

    // The same search again finds the same par: the file keeps the one it has, byte for byte.
    const Ran again = solve("--seconds 120 --jobs 2 --write '" + path + "'");
    EXPECT_EQ(again.code, 0) << again.out << again.err;
    EXPECT_NE(again.out.find("keeps its par " + std::to_string(par)), std::string::npos) << again.out;
    EXPECT_EQ(contentOf(path), written);
}

TEST_F(SolveLevelFile, RefusesBadFilesAndOptionsBeforeSearching) {
    const std::string bad = level("bad.txt", "title Too far\ntower 3 0 9 1\npillar 0 3 4\nfrog 1\n");
    const std::string good = level("good.txt", "title Fine\npillar 0 3 4\n");
    const struct {
        std::string args;
        std::string says;
    } cases[] = {
        {"'" + bad + "'",
         bad + ":2: y must be a number from 2 to 7, not 9\n" + bad + ":4: unknown line \"frog\""},
        {"--write '" + bad + "'", bad + ":2: "},
        {"'" + m_Dir.file("missing.txt") + "'", m_Dir.file("missing.txt") + ": cannot open the level file"},
        {"", "tumblewreck-solve: no level file named\nusage: tumblewreck-solve"},
        {"--seconds 0 '" + good + "'", "--seconds takes a whole number from 1 to 86400"},
        {"--force '" + good + "'", "--force goes with --write"},
    };
    for (const auto& c : cases) {
        const Ran ran = solve(c.args);
        EXPECT_EQ(ran.code, 2) << c.args;
        EXPECT_NE(ran.err.find(c.says), std::string::npos) << c.args << "\n" << ran.err;
        EXPECT_EQ(ran.out, "") << c.args;
        EXPECT_EQ(ran.err.find("Solving"), std::string::npos) << c.args << ": nothing searched";
        EXPECT_LT(ran.seconds, 10.0) << c.args;
    }
    EXPECT_EQ(contentOf(bad), "title Too far\ntower 3 0 9 1\npillar 0 3 4\nfrog 1\n");
}

TEST_F(SolveLevelFile, StopsAtItsTimeLimitWithTheBestFoundSoFar) {
    // Thirty-six crates on six posts: far more than one second's search brings down.
    const std::string text = "title Six towers\n"
                             "tower 6 -2 3 1.5\ntower 6 -2 4 1.5\ntower 6 -2 5 1.5\n"
                             "tower 6 2 3 1.5\ntower 6 2 4 1.5\ntower 6 2 5 1.5\n";
    const std::string path = level("towers.txt", text);
    const Ran ran = solve("--seconds 1 --jobs 2 --write '" + path + "'");
    EXPECT_EQ(ran.code, 1) << ran.out << ran.err;
    EXPECT_NE(ran.out.find("\"Six towers\" (" + path + "): not won"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("within the time limit of 1 s"), std::string::npos) << ran.out;
    EXPECT_LT(ran.seconds, 30.0) << "the limit, then one replay of what was found";
    EXPECT_EQ(contentOf(path), text) << "nothing won, nothing written";
}

} // namespace
