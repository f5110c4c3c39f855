// The par runs the build bakes into data/replays/ must be what the game promises to show: the
// level solver's stored throws, played through the game core, winning the level with exactly
// its par and staying on the level-complete screen, each throw's cursor shown by the throw line
// before its click. A file left from other levels, other pars or another build fails here.

#include "tools/headless/LevelRun.h"
#include "tools/headless/ParRun.h"

#include "System/Fatal.h"
#include "game/GamePhase.h"
#include "game/LevelSolutions.h"
#include "game/ParReplays.h"
#include "game/ReplayFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

/// The solutions file as the build puts it beside the baked data (tests run from the build).
const char* const s_ParsFile = "data/pars.txt";
constexpr float s_Width = 1024, s_Height = 768;

LevelSolution storedSolution(int level) {
    const SolutionsRead read = readLevelSolutions(s_ParsFile);
    EXPECT_EQ(read.outcome, SolutionsRead::Read) << read.error;
    for (const LevelSolution& solution : read.levels)
        if (solution.level == level)
            return solution;
    ADD_FAILURE() << "level " << level << " has no stored solution in " << s_ParsFile;
    return LevelSolution();
}

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The boxes hash of the level as the solution's layout and seed build it now.
std::uint64_t freshBoxesHash(const LevelSolution& solution) {
    Headless::LevelRun run(solution.layout, solution.seed);
    run.frame();
    ReplayFrame first;
    first.copyFrom(run.shown(), 0);
    return ReplayCodec::boxesHash(first);
}

/// How far (pixels) the window pixel (x, y) lies from the ray the throw line points along.
float pixelsOffLine(const AimLine& line, int x, int y) {
    const float gripX = (line.grip.x() + 1) * 0.5f * s_Width, gripY = (1 - line.grip.y()) * 0.5f * s_Height;
    float dx = std::cos(line.angle) * 0.5f * s_Width, dy = -std::sin(line.angle) * 0.5f * s_Height;
    const float length = std::hypot(dx, dy);
    dx /= length;
    dy /= length;
    const float px = static_cast<float>(x) - gripX, py = static_cast<float>(y) - gripY;
    const float along = px * dx + py * dy;
    if (along < 0)
        return std::hypot(px, py);
    return std::fabs(px * dy - py * dx);
}

std::string levelName(const ::testing::TestParamInfo<int>& info) {
    return "Level" + std::to_string(info.param);
}

class BakedParReplay : public ::testing::TestWithParam<int> {};

TEST_P(BakedParReplay, WinsWithExactlyItsParShowingEachCursorAndEndsOnTheLevelCompleteScreen) {
    const int level = GetParam();
    const LevelSolution solution = storedSolution(level);
    ASSERT_GT(solution.par, 0);
    const ReplayFile file = ReplayFile::read(parReplayPath(level));
    const ReplayHeader& header = file.header();
    EXPECT_EQ(header.level, level);
    EXPECT_EQ(header.layout, solution.layout);
    EXPECT_TRUE(header.finished);
    EXPECT_EQ(header.par, solution.par) << "the par in " << s_ParsFile;
    EXPECT_EQ(header.score, static_cast<int>(solution.throws.size())) << "the figures the solution throws";
    EXPECT_EQ(header.width, 1024u);
    EXPECT_EQ(header.height, 768u);
    EXPECT_EQ(header.boxesHash, freshBoxesHash(solution)) << "the file was recorded on other boxes";

    ReplayFile::Cursor cursor(file);
    ReplayFrame frame, before;
    std::vector<ReplaySound> sounds;
    std::size_t index = 0, throwsSeen = 0, wonAt = 0, completeFrames = 0;
    bool won = false;
    while (cursor.next(frame, sounds)) {
        EXPECT_EQ(frame.timeMs, static_cast<std::int64_t>(index) * Headless::LevelRun::s_FrameMs);
        for (const ReplaySound& sound : sounds) {
            if (sound.sound != GameSound::Throw)
                continue;
            ASSERT_GT(index, 0u);
            ASSERT_LT(throwsSeen, solution.throws.size())
                << "a throw beyond the solution's at frame " << index;
            const SolutionThrow& made = solution.throws[throwsSeen++];
            // The frame before the click shows the line from the grip towards the cursor.
            EXPECT_EQ(before.overlay.gameState, GamePlaying);
            ASSERT_TRUE(before.throwLine.visible) << "throw " << throwsSeen << " at frame " << index;
            EXPECT_LT(pixelsOffLine(before.throwLine, made.x, made.y), 2.0f)
                << "throw " << throwsSeen << " at (" << made.x << ", " << made.y << ")";
        }
        if (frame.overlay.gameState == GameLevelComplete) {
            if (!won)
                wonAt = index;
            won = true;
            ++completeFrames;
            EXPECT_EQ(frame.overlay.guysThrown, solution.par);
        } else {
            EXPECT_FALSE(won) << "the level-complete screen left at frame " << index;
            EXPECT_EQ(frame.overlay.gameState, GamePlaying);
        }
        before = frame;
        ++index;
    }
    EXPECT_EQ(index, header.frameCount);
    EXPECT_EQ(throwsSeen, solution.throws.size());
    ASSERT_TRUE(won) << "the level is never complete";
    EXPECT_EQ(completeFrames, static_cast<std::size_t>(Headless::ParRun::s_CelebrationFrames) + 1)
        << "the run ends " << completeFrames << " frames after it was won at frame " << wonAt;
    EXPECT_EQ(before.overlay.par, solution.par) << "the overlay shows the par";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, BakedParReplay, ::testing::Range(0, s_SolutionLevels), levelName);

class ParRunOfLevel : public ::testing::TestWithParam<int> {};

TEST_P(ParRunOfLevel, RecordsTheBakedFileByteForByte) {
    const int level = GetParam();
    const Headless::ParRun run(s_ParsFile, level);
    const std::vector<std::uint8_t> baked = fileBytes(parReplayPath(level));
    ASSERT_EQ(run.bytes().size(), baked.size()) << parReplayPath(level);
    const auto differ = std::mismatch(baked.begin(), baked.end(), run.bytes().begin());
    EXPECT_TRUE(differ.first == baked.end())
        << parReplayPath(level) << " differs from a new recording at byte " << (differ.first - baked.begin());
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ParRunOfLevel, ::testing::Range(0, s_SolutionLevels), levelName);

/// A solutions file written for one case, in a folder of its own.
class ScratchPars {
public:
    explicit ScratchPars(const char* text) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tumblewreck-pars-XXXXXX").string();
        m_Folder = mkdtemp(pattern.data());
        m_Path = m_Folder + "/pars.txt";
        if (text != nullptr)
            std::ofstream(m_Path) << text;
    }
    ~ScratchPars() {
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    const std::string& path() const { return m_Path; }

private:
    std::string m_Folder, m_Path;
};

struct RefusedPars {
    const char* name;
    const char* text; ///< nullptr: no file at all
    int level;
    const char* said; ///< part of the message, besides what names the level or file
    bool namesFile;
};

void PrintTo(const RefusedPars& c, std::ostream* out) {
    *out << c.name;
}

class ParRunRefuses : public ::testing::TestWithParam<RefusedPars> {};

TEST_P(ParRunRefuses, WithAMessageNamingWhatIsWrong) {
    const RefusedPars& c = GetParam();
    const ScratchPars pars(c.text);
    try {
        const Headless::ParRun run(pars.path(), c.level);
        ADD_FAILURE() << "recorded level " << c.level << " from a bad solutions file";
    } catch (const Quarn::Errors::Fatal& fatal) {
        const std::string message = fatal.what();
        EXPECT_NE(message.find(c.said), std::string::npos) << message;
        if (c.namesFile)
            EXPECT_NE(message.find(pars.path()), std::string::npos) << message;
        else
            EXPECT_NE(message.find("level " + std::to_string(c.level)), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    BadSolutions, ParRunRefuses,
    ::testing::Values(RefusedPars{"Missing", nullptr, 2, "cannot read", true},
                      RefusedPars{"Damaged", "level 2 layout 1 seed 3 par 2\n  throw 40 0 655\n", 2, "line",
                                  true},
                      RefusedPars{"WithoutTheLevel", "level 2 layout 1 seed 3 par 1\n  throw 40 0 655\n", 5,
                                  "no stored solution for level 5", true},
                      RefusedPars{"NotWinning", "level 2 layout 1 seed 3 par 1\n  throw 40 0 655\n", 2,
                                  "no longer win", false}),
    [](const ::testing::TestParamInfo<RefusedPars>& info) { return std::string(info.param.name); });

} // namespace
