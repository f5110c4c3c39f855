// The same scene with the same throws must come out the same: a seeded layout and throw
// sequence, stepped headless by the physics loop at a fixed pace, hashes to one value.

#include "tools/headless/HeadlessGame.h"

#include "ODEHelpers/PhysicsWorld.h"
#include "game/Figures.h"
#include "game/GameState.h"
#include "game/Keys.h"
#include "game/PhysicsLoop.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Script {
    int layout;
    unsigned seed;
};

/// Plays the script: the layout built by the space key, then two seconds of frames of 16 ms
/// with physics iterations every 4 ms, and three throws at seeded cursor positions.
std::uint64_t play(const Script& script) {
    QuarnTest::TestClock clock;
    dRandSetSeed(script.seed);
    std::srand(script.seed);
    Headless::HeadlessGame game;
    levelCounter = script.layout;
    handleKey(' ');
    PhysicsLoop loop(static_cast<std::int64_t>(clock.now()), &Quarn::ODEHelpers::physicsStep);
    for (int frame = 1; frame <= 125; ++frame) {
        for (int i = 0; i < 4; ++i) {
            clock.advance(4);
            loop.iterate(static_cast<std::int64_t>(clock.now()));
        }
        game.animate(static_cast<std::int64_t>(clock.now()), 16);
        game.frame();
        if (frame % 40 == 0) {
            Headless::HeadlessGame::moveCursor(200 + std::rand() % 624, 100 + std::rand() % 300);
            throwFigure();
        }
    }
    EXPECT_EQ(3, guysThrown) << "every throw must have met a running figure";
    return Headless::poseHash();
}

/// The test binary's identity: size and modification time of the executable.
std::string buildStamp() {
    struct stat info {};
    if (stat("/proc/self/exe", &info) != 0)
        return "";
    std::ostringstream stamp;
    stamp << info.st_size << '.' << info.st_mtim.tv_sec << '.' << info.st_mtim.tv_nsec;
    return stamp.str();
}

std::string readLink(const char* path) {
    char target[4096];
    const ssize_t n = readlink(path, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

TEST(DeterminismTest, TheSameScriptGivesTheSamePosesEveryRun) {
    const Script script{0, 7};
    const std::uint64_t first = play(script);
    EXPECT_EQ(first, play(script)) << "second run in the same process";
    EXPECT_NE(first, play(Script{0, 8})) << "the hash must see the throws and the crates' turns";
    EXPECT_NE(first, play(Script{7, 7})) << "the hash must see the layout";

    // Runs of this same binary must agree too: the first run records its hash beside the
    // executable, later runs of an unchanged binary compare with it.
    const std::string record = readLink("/proc/self/exe") + ".posehash";
    const std::string stamp = buildStamp();
    std::string recordedStamp;
    std::uint64_t recorded = 0;
    std::ifstream in(record);
    if (in >> recordedStamp >> recorded && recordedStamp == stamp)
        EXPECT_EQ(recorded, first) << "hash recorded by an earlier run of this binary in " << record;
    else
        std::ofstream(record) << stamp << ' ' << first << '\n';
}

/// The build the test was compiled in, as far as it shapes the floating-point results:
/// compiler and version, build type, sanitizer and the physics library's version (set by the
/// build; see tests/tools/headless/CMakeLists.txt).
#ifndef TUMBLEWRECK_FP_BUILD
#define TUMBLEWRECK_FP_BUILD "unknown build"
#endif

/// The hash of the pinned script, recorded on purpose for each build whose floating-point code
/// was run: the Release and Debug builds of this compiler with this physics library give the
/// same hash. The sanitizer builds (RelWithDebInfo, asan and tsan) and other compilers,
/// versions or physics libraries have not been run for it and may round differently: for
/// them the pinned check skips and prints the hash the build gives, to be pinned here once
/// two runs agree.
///
/// To accept a change that alters the simulation on purpose: run
///   tests/tools/headless/HeadlessTests
///   --gtest_filter=DeterminismTest.TheScriptGivesTheHashPinnedForThisBuild
/// in each pinned build, replace the hashes below by the ones the failures print, and say in
/// the commit why the simulation changed.
struct PinnedHash {
    const char* build;
    std::uint64_t hash;
};
const PinnedHash s_PinnedHashes[] = {
    {"GNU 12.2.0 Release ODE 0.16.2", 3391835296545877827u},
    {"GNU 12.2.0 Debug ODE 0.16.2", 3391835296545877827u},
};

TEST(DeterminismTest, TheScriptGivesTheHashPinnedForThisBuild) {
    const std::string build = TUMBLEWRECK_FP_BUILD;
    const std::uint64_t hash = play(Script{0, 7});
    for (const PinnedHash& pinned : s_PinnedHashes) {
        if (build != pinned.build)
            continue;
        EXPECT_EQ(pinned.hash, hash) << "the simulation of build \"" << build
                                     << "\" changed; if that is meant, pin the new hash " << hash << " in "
                                     << __FILE__ << " (see the comment on s_PinnedHashes)";
        return;
    }
    GTEST_SKIP() << "no hash pinned for build \"" << build << "\"; it gives " << hash
                 << ": pin it in s_PinnedHashes once runs agree";
}

} // namespace
