/*
 * Tests checkLevelFiles, which reads each named file in the order given. It writes one "a good
 * level" line per good file to the first stream and every fault of the others to the second, with
 * the path and the line number where one applies. It returns 0 when every file is good, 1 when any
 * file is bad or cannot be opened, and 2 with a usage line when no file is named. The good files
 * are still reported when bad ones sit among them.
 */
#include "game/LevelCheck.h"

#include "CapturedLog.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(LevelCheck, SaysWhichFilesAreGoodAndNamesEveryFaultOfTheOthers) {
    QuarnTest::ScratchDir dir;
    const std::string good = dir.file("good.txt"), solved = dir.file("solved.txt"), bad = dir.file("bad.txt");
    // A tower of 6 crates counts 7 boxes and the pillar counts 1, giving the 8 boxes expected
    // below.
    std::ofstream(good) << "title Good one\ntower 6 0 3 1\npillar 2 5 4\n";
    std::ofstream(solved) << "title Solved\ngate -1 3 2 2\nsolution seed 4 par 1\nthrow 5 512 700\n";
    std::ofstream(bad) << "title Bad\npillar 0 9 4\ngate 0 3\n";

    QuarnTest::CapturedLog out, faults;
    EXPECT_EQ(checkLevelFiles({good, solved}, out.file(), faults.file()), 0);
    EXPECT_EQ(out.text(), good + ": a good level, \"Good one\": 8 boxes\n" + solved +
                              ": a good level, \"Solved\": 3 boxes, par 1\n");
    EXPECT_EQ(faults.text(), "");

    QuarnTest::CapturedLog out2, faults2;
    // A file that cannot be opened gets a fault without a line number, ending in the system's
    // error text.
    EXPECT_EQ(checkLevelFiles({bad, good, dir.file("none.txt")}, out2.file(), faults2.file()), 1)
        << "one bad file makes the check fail";
    EXPECT_EQ(out2.text(), good + ": a good level, \"Good one\": 8 boxes\n");
    EXPECT_EQ(faults2.text(), bad + ":2: y must be a number from 2 to 7, not 9\n" + bad +
                                  ":3: gate takes 4 values (x y w h), this line has 2\n" +
                                  dir.file("none.txt") +
                                  ": cannot open the level file (No such file or directory)\n");

    QuarnTest::CapturedLog out3, faults3;
    // An empty list is a usage fault, with its own return code of 2.
    EXPECT_EQ(checkLevelFiles({}, out3.file(), faults3.file()), 2);
    EXPECT_EQ(faults3.text(), "-check needs the level files to check: tumblewreck -check FILE...\n");
}

} // namespace
