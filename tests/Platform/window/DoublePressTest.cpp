#include "Platform/window/DoublePress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using Quarn::Platform::DoublePress;

namespace {

TEST(DoublePressTest, OnlyTwoPressesWithinTheWindowCount) {
    struct Case {
        std::vector<std::uint64_t> pressesMs;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {{1000, 2900}, {false, true}},                     // 1.9 s apart
        {{1000, 3100}, {false, false}},                    // 2.1 s apart
        {{1000, 3000}, {false, true}},                     // exactly two seconds
        {{1000, 1000}, {false, true}},                     // in the same millisecond
        {{1000, 3100, 5000}, {false, false, true}},        // the late press opens a new pair
        {{0, 500, 900, 1000}, {false, true, false, true}}, // a used pair is not reused
    };
    for (const Case& c : cases) {
        DoublePress back(2000);
        std::vector<bool> got;
        for (std::uint64_t at : c.pressesMs)
            got.push_back(back.press(at));
        EXPECT_EQ(c.expected, got) << "first press at " << c.pressesMs.front();
    }
}

} // namespace
