// Descriptions that read well but that the figure cannot play (an animation missing, a key
// range of one key or past the character's keys) stop the game with the file named, instead
// of an assertion deep inside the animation.

#include "game/Character.h"

#include "BipedFixture.h"
#include "ScratchDir.h"
#include "System/Fatal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

struct Case {
    const char* name;
    const char* descriptions;
    const char* expected; ///< part of the error text after the file name
};

class UnplayableAnimationsTest : public ::testing::TestWithParam<Case> {};

TEST_P(UnplayableAnimationsTest, AreFatalNamingTheFileAndTheAnimation) {
    QuarnTest::ScratchDir dir;
    const std::string path = dir.file("animations.txt");
    std::ofstream(path) << GetParam().descriptions;
    try {
        Character figure(path.c_str(), QuarnTest::makeBiped());
        FAIL() << "the figure was made";
    } catch (const Quarn::Errors::Fatal& e) {
        const std::string text = e.message();
        EXPECT_NE(std::string::npos, text.find(path)) << text;
        EXPECT_NE(std::string::npos, text.find(GetParam().expected)) << text;
    }
}

// The biped has keys 0 to 3.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, UnplayableAnimationsTest,
    ::testing::Values(Case{"Empty", "", "no animation 'rest'"},
                      Case{"NoRun", "rest\n0 3 0 0 0\n", "no animation 'forward_run'"},
                      Case{"OneKey", "rest\n2 2 0 0 0\nforward_run\n0 3 0 0 1\n", "'rest' plays keys 2 to 2"},
                      Case{"PastTheLastKey", "rest\n0 3 0 0 0\nforward_run\n1 4 0 0 1\n",
                           "'forward_run' plays keys 1 to 4"},
                      Case{"BackwardsPastTheLastKey", "rest\n9 0 0 0 0\nforward_run\n0 3 0 0 1\n",
                           "'rest' plays keys 9 to 0"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(PlayableAnimationsTest, ForwardAndBackwardRangesWithinTheKeysAreAccepted) {
    QuarnTest::ScratchDir dir;
    const std::string path = dir.file("animations.txt");
    std::ofstream(path) << "rest\n3 0 0 0 0\nforward_run\n0 3 0 0 1\n";
    EXPECT_NO_THROW(Character(path.c_str(), QuarnTest::makeBiped()));
}

} // namespace
