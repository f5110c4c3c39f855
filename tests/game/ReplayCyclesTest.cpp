#include "game/ReplayCycles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Figure = ReplayCycles::Figure;
constexpr std::size_t s_Numbers = ReplayCycles::s_BoneNumbers;

/// Frames of a figure's run cycle, shorter than the frames remembered.
constexpr int s_Cycle = 23;
/// Bones of the swinging figure; the second figure, at rest, has two.
constexpr int s_SwingingBones = 5;

/// Frame n's skinning numbers: a figure of five bones swinging through a run cycle (no two
/// frames of a cycle alike, and its swing no steady change), then a figure of two at rest.
std::vector<std::int64_t> bonesAt(int n) {
    std::vector<std::int64_t> bones;
    const double phase = 2 * M_PI * (n % s_Cycle) / s_Cycle;
    for (int b = 0; b < s_SwingingBones; ++b)
        for (std::size_t i = 0; i < s_Numbers; ++i)
            bones.push_back(
                std::llround(900 * std::sin(phase * (1 + i % 2) + b) + 100 * std::cos(3 * phase + i)));
    for (int b = 0; b < 2; ++b)
        for (std::size_t i = 0; i < s_Numbers; ++i)
            bones.push_back(static_cast<std::int64_t>(1000 * b + i));
    return bones;
}

const std::vector<Figure> s_Figures = {{0, s_SwingingBones}, {s_SwingingBones, 2}};

/// The usual prediction of frame n's numbers, steady change from the two frames before.
std::vector<std::uint64_t> usualAt(int n) {
    const std::vector<std::int64_t> p1 = bonesAt(n - 1), p2 = bonesAt(n - 2);
    std::vector<std::uint64_t> usual;
    for (std::size_t k = 0; k < p1.size(); ++k)
        usual.push_back(static_cast<std::uint64_t>(2 * p1[k] - p2[k]));
    return usual;
}

/// Cycles that have `frames` frames of bonesAt remembered.
void remember(ReplayCycles& cycles, int frames) {
    for (int n = 0; n < frames; ++n) {
        const std::vector<std::int64_t> bones = bonesAt(n);
        cycles.keep(s_Figures, bones.data(), bones.data() + bones.size());
    }
}

TEST(ReplayCycles, CodesASwingingFigureFromAFrameWholeCyclesBeforeAndAFigureAtRestAsUsual) {
    ReplayCycles cycles;
    remember(cycles, 2 * s_Cycle);
    int fromACycle = 0;
    for (int n = 2 * s_Cycle; n < 4 * s_Cycle; ++n) {
        const std::vector<std::int64_t> bones = bonesAt(n);
        const std::vector<std::uint64_t> usual = usualAt(n);
        std::vector<std::uint64_t> references;
        cycles.choose(s_Figures, bones.data(), usual.data(), bones.size(), references);
        ASSERT_EQ(references.size(), 2u);
        EXPECT_EQ(references[1], ReplayCycles::s_Usual) << "frame " << n;
        ASSERT_EQ(cycles.use(s_Figures, references, bones.size()), "");
        EXPECT_FALSE(cycles.covers(s_SwingingBones * s_Numbers)) << "the figure at rest, frame " << n;
        if (references[0] != ReplayCycles::s_Usual) {
            ++fromACycle;
            EXPECT_EQ(references[0] % s_Cycle, 0u) << "frame " << n << " refers " << references[0] << " back";
            for (std::size_t k = 0; k < s_SwingingBones * s_Numbers; ++k) {
                ASSERT_TRUE(cycles.covers(k));
                EXPECT_EQ(static_cast<std::int64_t>(cycles.predicted(k)), bones[k])
                    << "frame " << n << " number " << k;
            }
        }
        cycles.keep(s_Figures, bones.data(), bones.data() + bones.size());
    }
    // The whole remembered frames are searched every few frames; after the first search the
    // figure keeps to its cycle.
    EXPECT_GE(fromACycle, 2 * s_Cycle - 8);
}

TEST(ReplayCycles, RefusesAReferenceToAFrameNotRememberedOrAFigureThatHadOtherBonesThen) {
    struct Case {
        const char* what;
        std::vector<Figure> figures;
        std::vector<std::uint64_t> references;
        const char* says; ///< "" when the references are good
    };
    const std::size_t size = bonesAt(0).size();
    const Case cases[] = {
        {"the frame before", s_Figures, {1, 0}, ""},
        {"the oldest frame remembered", s_Figures, {3, 3}, ""},
        {"one frame further", s_Figures, {4, 0}, "a frame not yet read"},
        {"far beyond the frames remembered", s_Figures, {UINT64_MAX, 0}, "a frame not yet read"},
        {"a figure with other bones then", {{0, 4}, {s_SwingingBones, 2}}, {1, 0}, "other bones"},
        {"a figure that was not there", {{0, 5}, {5, 2}, {0, 2}}, {0, 0, 1}, "other bones"},
        {"a figure's bones past the frame's", {{0, 5}, {6, 2}}, {0, 1}, "bones out of range"},
        {"a figure's bones before the first", {{0, 5}, {-1, 2}}, {0, 1}, "bones out of range"},
        {"fewer references than figures", s_Figures, {1}, "not one figure reference for each figure"},
    };
    for (const Case& c : cases) {
        ReplayCycles cycles;
        remember(cycles, 3);
        const std::string fault = cycles.use(c.figures, c.references, size);
        if (*c.says == '\0')
            EXPECT_EQ(fault, "") << c.what;
        else
            EXPECT_NE(fault.find(c.says), std::string::npos) << c.what << ": " << fault;
    }
}

TEST(ReplayCycles, ForgetsFramesBeyondTheDepthItRemembers) {
    ReplayCycles cycles;
    remember(cycles, ReplayCycles::s_Depth + 5);
    const std::size_t size = bonesAt(0).size();
    EXPECT_EQ(cycles.use(s_Figures, {ReplayCycles::s_Depth, 0}, size), "");
    // The oldest one remembered is frame 5 of those kept.
    EXPECT_EQ(static_cast<std::int64_t>(cycles.predicted(0)), bonesAt(5)[0]);
    EXPECT_NE(cycles.use(s_Figures, {ReplayCycles::s_Depth + 1, 0}, size), "");
}

} // namespace
