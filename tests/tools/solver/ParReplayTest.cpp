// Every stored level solution, replayed on the headless game at the solver's fixed pace, must
// win its level with exactly its par: a change to the physics, the layouts or the throw that
// breaks one names the level here. Re-running the level solver refreshes the file (README).

#include "game/LevelSolutions.h"
#include "tools/headless/LevelRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// The solutions file as the build puts it beside the baked data (tests run from the build).
const char* const s_File = "data/pars.txt";
/// Frames after the last throw for the level to come down: far longer than the solver waits.
constexpr int s_SettleFrames = 600;

class StoredSolution : public ::testing::TestWithParam<int> {};

TEST_P(StoredSolution, WinsWithExactlyItsPar) {
    const int level = GetParam();
    const SolutionsRead read = readLevelSolutions(s_File);
    ASSERT_EQ(read.outcome, SolutionsRead::Read)
        << (read.error.empty() ? std::string(s_File) + " is missing" : read.error);
    const LevelSolution* solution = nullptr;
    for (const LevelSolution& s : read.levels)
        if (s.level == level)
            solution = &s;
    ASSERT_NE(solution, nullptr) << "level " << level << " has no stored solution in " << s_File;
    const int wonWith = Headless::LevelRun::replay(*solution, s_SettleFrames);
    if (wonWith < 0)
        ADD_FAILURE() << "level " << level << " (layout " << solution->layout << "): the stored "
                      << solution->par << " throws no longer win it";
    else
        EXPECT_EQ(wonWith, solution->par)
            << "level " << level << " (layout " << solution->layout << ") was won with " << wonWith
            << " figures, its par is " << solution->par;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, StoredSolution, ::testing::Range(0, s_SolutionLevels),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

} // namespace
