/*
 * Checks that a DriverNotices object, while it lives, keeps standard-error lines carrying its
 * named text out of the output and lets every other line through in order. Text written before and
 * after the scope stays around them. Once the object is gone, standard error works as before.
 */
#include "Platform/window/DriverNotices.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

using Quarn::Platform::DriverNotices;

namespace {

// Writes straight to the descriptor, as the driver's C code does, bypassing any buffering.
void writeError(const std::string& text) {
    ASSERT_EQ(write(STDERR_FILENO, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

} // namespace

TEST(DriverNotices, OnlyTheNamedNoticeIsKeptOutAndTheRestKeepsItsOrder) {
    testing::internal::CaptureStderr();
    // This partial line is written through buffered stdio before the scope opens, and the expected
    // text shows it still coming out ahead of the driver's lines.
    std::fputs("Init UI      ", stderr);
    {
        DriverNotices notices("ATTENTION: default value of option mesa_glthread");
        writeError("libGL error: a real failure\n");
        writeError("ATTENTION: default value of option mesa_glthread overridden by environment.\n");
        // This line shares the words "ATTENTION: default value of option" but not the named
        // option, so it must pass through.
        writeError("ATTENTION: default value of option other overridden by environment.\n");
    }
    std::fputs("[OK]\n", stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Init UI      libGL error: a real failure\n"
              "ATTENTION: default value of option other overridden by environment.\n"
              "[OK]\n");
}

TEST(DriverNotices, StandardErrorWorksAgainAfterTheScope) {
    { DriverNotices notices("ATTENTION"); }
    // Capture starts only after the object is destroyed, so a write reaching the capture shows the
    // descriptor was handed back to standard error.
    testing::internal::CaptureStderr();
    writeError("after\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after\n");
}
