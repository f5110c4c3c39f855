// The solver run in the background, with stand-in solvers: small scripts that talk as
// tumblewreck-solve talks and end as it ends, so that each way a search can go is seen here
// quickly (the real solver is run from the editor by the end-to-end test).

#include "game/SolverJob.h"

#include "ScratchDir.h"
#include "game/LevelFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

const char* const s_Level = "title Low gate\ngate -3 3.5 6 1.5\n";
/// LevelFile::parse(..., s_Level).contentHash(), as the job is told it.
std::uint64_t levelHash();

/// A stand-in solver: `body` runs with $file the level file (its last argument) and $limit the
/// value of --seconds.
std::string script(const QuarnTest::ScratchDir& dir, const char* name, const std::string& body) {
    const std::string path = dir.file(name);
    std::ofstream(path) << "#!/bin/sh\nlimit=$2\nfor a; do file=$a; done\n" << body;
    ::chmod(path.c_str(), 0755);
    return path;
}

/// Polls until the job has ended (at most ten seconds).
void waitForEnd(SolverJob& job) {
    for (int i = 0; i < 1000 && job.state() == SolverJob::State::Running; ++i) {
        job.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

/// Whether the process runs (a zombie waiting for its reaper has ended).
bool processAlive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    return stat >> number >> name >> state && state != "Z";
}

TEST(SolverJob, TakesTheParAndThrowsTheSolverWritesIntoItsFile) {
    QuarnTest::ScratchDir dir;
    // A temporary folder of this test's own: the tests run side by side, and another's level
    // file in the shared one would look like this job's left behind.
    const std::string temporary = dir.file("tmp");
    std::filesystem::create_directory(temporary);
    ASSERT_EQ(setenv("TMPDIR", temporary.c_str(), 1), 0);
    const std::string solver =
        script(dir, "solver",
               "echo \"Solving \\\"Low gate\\\" ($file) for at most $limit s\" >&2\n"
               "echo '[######..................] 1 of 3 boxes down, 1 figure, 12 throws tried, 4 s "
               "of 300 s' >&2\n"
               "printf '\\n# found by a stand-in\\nsolution seed 1 par 2\\n  throw 40 512 700\\n"
               "  throw 1 500 690\\n' >>\"$file\"\n"
               "echo \"\\\"Low gate\\\" ($file): won with 2 figures, found in 4 s (24 throws tried)\"\n");
    SolverJob job;
    ASSERT_TRUE(job.start(solver, s_Level, 300, levelHash()));
    EXPECT_EQ(job.state(), SolverJob::State::Running);
    waitForEnd(job);
    ASSERT_EQ(job.state(), SolverJob::State::Won) << job.message();
    EXPECT_EQ(job.solution().par, 2);
    ASSERT_EQ(job.solution().throws.size(), 2u);
    EXPECT_EQ(job.solution().throws[1].y, 690);
    EXPECT_EQ(job.solution().note, "found by a stand-in");
    EXPECT_EQ(job.hash(), levelHash());
    EXPECT_EQ(job.limit(), 300);
    const SolverJob::Progress& p = job.progress();
    EXPECT_TRUE(p.known);
    EXPECT_EQ(p.down, 1);
    EXPECT_EQ(p.boxes, 3);
    EXPECT_EQ(p.figures, 1);
    EXPECT_EQ(p.tried, 12);
    for (const auto& entry : std::filesystem::directory_iterator(temporary))
        EXPECT_EQ(entry.path().filename().string().find("tumblewreck-level-"), std::string::npos)
            << "the level's temporary file is gone: " << entry.path();
    unsetenv("TMPDIR");
}

TEST(SolverJob, SaysHowASearchEndedWithoutAWin) {
    QuarnTest::ScratchDir dir;
    const struct {
        const char* what;
        std::string body;
        SolverJob::State state;
        const char* message;
    } cases[] = {
        {"not won", "echo \"\\\"Low gate\\\" ($file): not won within the time limit of $limit s\"\nexit 1\n",
         SolverJob::State::NotWon, "not won within the time limit of 5 s"},
        {"refused", "echo 'tumblewreck-solve: no game data' >&2\nexit 2\n", SolverJob::State::Failed,
         "tumblewreck-solve: no game data"},
        {"a win with no solution written", "exit 0\n", SolverJob::State::Failed,
         "it said it won the level but wrote no solution"},
        {"killed", "kill -9 $$\n", SolverJob::State::Failed, "it was stopped (Killed)"},
    };
    for (const auto& c : cases) {
        SolverJob job;
        ASSERT_TRUE(job.start(script(dir, "solver", c.body), s_Level, 5, levelHash())) << c.what;
        waitForEnd(job);
        EXPECT_EQ(job.state(), c.state) << c.what;
        EXPECT_EQ(job.message(), c.message) << c.what;
    }
    SolverJob missing;
    EXPECT_FALSE(missing.start(dir.file("no-such-solver"), s_Level, 5, levelHash()));
    EXPECT_EQ(missing.state(), SolverJob::State::Failed);
    EXPECT_EQ(missing.message().find("cannot start " + dir.file("no-such-solver")), 0u) << missing.message();
}

TEST(SolverJob, StoppingEndsTheSolverAndEveryTrialItStarted) {
    QuarnTest::ScratchDir dir;
    // A trial forked off in the background, as the solver forks its trials; it leaves its number.
    const std::string solver = script(dir, "solver",
                                      "sleep 60 &\necho $! >" + dir.file("trial") + ".new\nmv " +
                                          dir.file("trial") + ".new " + dir.file("trial") + "\nsleep 60\n");
    SolverJob job;
    ASSERT_TRUE(job.start(solver, s_Level, 300, levelHash()));
    pid_t trial = 0;
    for (int i = 0; i < 500 && trial == 0; ++i) {
        job.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream(dir.file("trial")) >> trial;
    }
    ASSERT_NE(trial, 0) << "the stand-in's trial never showed";
    const auto started = std::chrono::steady_clock::now();
    job.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1))
        << "stopping never waits long";
    EXPECT_EQ(job.state(), SolverJob::State::Idle);
    for (int i = 0; i < 100 && processAlive(trial); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(processAlive(trial)) << "the trial " << trial << " outlived the stop";
}

TEST(SolverJob, TheSolverGetsNoneOfTheGamesOpenFiles) {
    QuarnTest::ScratchDir dir;
    // Open as the game's display connection is: not closed on exec.
    const int kept = ::open(dir.file("open").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(kept, 3);
    const std::string fd = "/proc/$$/fd/";
    const std::string solver =
        script(dir, "solver",
               "ls " + fd + " >" + dir.file("fds") + "\n[ -e " + fd + std::to_string(kept) +
                   " ] && echo inherited >" + dir.file("inherited") + "\nexit 1\n");
    SolverJob job;
    ASSERT_TRUE(job.start(solver, s_Level, 5, levelHash()));
    waitForEnd(job);
    ::close(kept);
    EXPECT_TRUE(std::filesystem::exists(dir.file("fds"))) << "the stand-in ran";
    EXPECT_FALSE(std::filesystem::exists(dir.file("inherited")))
        << "file " << kept << " went with the solver";
}

TEST(SolverJob, FindsTheSolverBesideTheGameWhereTheBuildPutsItOrOnThePath) {
    QuarnTest::ScratchDir dir;
    std::filesystem::create_directories(dir.file("installed"));
    std::filesystem::create_directories(dir.file("build/app"));
    std::filesystem::create_directories(dir.file("build/tools/solver"));
    std::filesystem::create_directories(dir.file("path"));
    const std::string installed = script(dir, "installed/tumblewreck-solve", "");
    const std::string built = script(dir, "build/tools/solver/tumblewreck-solve", "");
    const std::string onPath = script(dir, "path/tumblewreck-solve", "");
    const char* path = std::getenv("PATH");
    const std::string oldPath = path != nullptr ? path : "";
    ::setenv("PATH", ("/nowhere:" + dir.file("path")).c_str(), 1);
    EXPECT_EQ(SolverJob::findProgram(dir.file("installed/tumblewreck")), installed);
    EXPECT_EQ(SolverJob::findProgram(dir.file("build/app/tumblewreck")), built);
    EXPECT_EQ(SolverJob::findProgram(dir.file("elsewhere/tumblewreck")), onPath);
    ::setenv("PATH", "/nowhere", 1);
    EXPECT_EQ(SolverJob::findProgram(dir.file("elsewhere/tumblewreck")), "");
    ::setenv("PATH", oldPath.c_str(), 1);
}

std::uint64_t levelHash() {
    return LevelFile::parse("level", s_Level).contentHash();
}

} // namespace
