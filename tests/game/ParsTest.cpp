/*
 * loadPars reads the solutions file at the given path, and parOf then answers per level from what
 * that load left behind. Levels with no entry, levels out of range, and every level after a
 * missing or damaged file give s_NoPar. So each load replaces the previous pars as a whole.
 */
#include "game/Pars.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(Pars, ComeFromTheSolutionsFileAndVanishWhenItIsMissingOrDamaged) {
    QuarnTest::ScratchDir dir;
    const std::string path = dir.file("pars.txt");
    const auto write = [&](const char* text) {
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
    const char* const good = "level 1 layout 0 seed 7 par 2\n  throw 12 400 700\n  throw 1 0 767\n"
                             "level 0 layout 10 seed 3 par 1\n  throw 5 1 2\n";

    ParsLoad load = loadPars(write(good));
    EXPECT_FALSE(load.missing || load.damaged);
    EXPECT_EQ(load.message, "");
    EXPECT_EQ(parOf(1), 2);
    EXPECT_EQ(parOf(0), 1);
    // Only levels listed in the file get a par. Unlisted and negative levels both fall back to
    // s_NoPar.
    for (int level : {2, 10, 15, -1, 16})
        EXPECT_EQ(parOf(level), s_NoPar) << level;

    load = loadPars(write("level 1 layout 0 seed 1 par 3\n"));
    EXPECT_TRUE(load.damaged);
    EXPECT_NE(load.message.find(path + " line 1: level 1 has par 3 but 0 throws"), std::string::npos)
        << load.message;
    EXPECT_EQ(parOf(1), s_NoPar) << "a damaged file gives no par at all";
    EXPECT_EQ(parOf(0), s_NoPar);

    // Loading the good file first proves that a later missing file also drops pars that were
    // already loaded.
    loadPars(write(good));
    load = loadPars(dir.file("absent.txt"));
    EXPECT_TRUE(load.missing);
    EXPECT_FALSE(load.damaged);
    EXPECT_NE(load.message.find(dir.file("absent.txt")), std::string::npos) << load.message;
    EXPECT_EQ(parOf(1), s_NoPar);
}

} // namespace
