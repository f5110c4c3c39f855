/*
 * Tests the level file reader. parse takes a name and the text and yields the title, the builder
 * calls with their line numbers, any solution, a box count, normalised calls with their content
 * hash, and a list of faults. Each fault begins "name:line: ", and the faults come in file order.
 * A file with any fault reports no solution. read loads from a path, turns a file that cannot be
 * opened or is too large into a single fault, and marks the first case as missing.
 */
#include "game/LevelFile.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(LevelFile, ReadsTitleBuildersAndSolution) {
    // Accepts CRLF line endings, indented lines, trailing # comments, extra spaces around the
    // title, and numbers such as ".5" and "+4". The comment just above the solution line becomes
    // its note.
    const LevelFile file = LevelFile::parse("my.txt", "# made by hand\r\n"
                                                      "title  Gate and friends  # the name\r\n"
                                                      "\n"
                                                      "tower 6 -1.5 3 1\n"
                                                      "  gate -4 6 2.5 3   # at the back\n"
                                                      "pillar .5 +4 7\n"
                                                      "# found by hand\n"
                                                      "solution seed 42 par 2\n"
                                                      "  throw 10 512 700\n"
                                                      "  throw 1 0 767\n");
    ASSERT_TRUE(file.good()) << file.faults().front();
    EXPECT_EQ(file.title(), "Gate and friends");
    ASSERT_EQ(file.calls().size(), 3u);
    const BuilderCall& tower = file.calls()[0];
    EXPECT_EQ(tower.builder, BuilderCall::Tower);
    EXPECT_EQ(tower.crates, 6);
    EXPECT_EQ(tower.x, -1.5f);
    EXPECT_EQ(tower.y, 3.0f);
    EXPECT_EQ(tower.height, 1.0f);
    // line is the builder's line in the file, counting comment and blank lines.
    EXPECT_EQ(tower.line, 4);
    const BuilderCall& gate = file.calls()[1];
    EXPECT_EQ(gate.builder, BuilderCall::Gate);
    EXPECT_EQ(gate.x, -4.0f);
    EXPECT_EQ(gate.y, 6.0f);
    EXPECT_EQ(gate.width, 2.5f);
    EXPECT_EQ(gate.height, 3.0f);
    const BuilderCall& pillar = file.calls()[2];
    EXPECT_EQ(pillar.builder, BuilderCall::Pillar);
    EXPECT_EQ(pillar.x, 0.5f);
    EXPECT_EQ(pillar.y, 4.0f);
    EXPECT_EQ(pillar.height, 7.0f);
    // Each builder's boxes: a tower of 6 crates counts 7, a gate 3, a pillar 1.
    EXPECT_EQ(file.boxCount(), 7 + 3 + 1);
    ASSERT_NE(file.solution(), nullptr);
    EXPECT_EQ(file.solution()->seed, 42u);
    EXPECT_EQ(file.solution()->par, 2);
    EXPECT_EQ(file.solution()->note, "found by hand");
    ASSERT_EQ(file.solution()->throws.size(), 2u);
    EXPECT_EQ(file.solution()->throws[0].frames, 10);
    EXPECT_EQ(file.solution()->throws[1].y, 767);
}

TEST(LevelFile, WithoutASolutionLineThereIsNone) {
    const LevelFile file = LevelFile::parse("a.txt", "title A\ntower 6 0 3 1\n");
    ASSERT_TRUE(file.good());
    EXPECT_EQ(file.solution(), nullptr);
}

/// A fault expected: the line it names and part of what it says.
struct Fault {
    // The line number the fault must name; says must appear somewhere in the text of the fault.
    int line;
    const char* says;
};

struct FaultCase {
    const char* what;
    std::string text;
    std::vector<Fault> faults; ///< every fault, in order
};

std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

// Stands at y = 5, clear of the y = 3 builders in the cases, so it adds no overlap fault while
// giving each file something to knock down.
const std::string s_Good = "tower 6 0 5 1\n"; // something to knock down, away from the rest

TEST(LevelFile, EveryFaultIsNamedWithItsFileAndLine) {
    const std::vector<FaultCase> cases = {
        {"an empty file", "", {{1, "no title line"}, {1, "nothing to knock down: no tower, gate or pillar"}}},
        {"no title", s_Good, {{1, "no title line (\"title <the level's name>\")"}}},
        {"an unknown builder",
         "title A\ntowr 6 0 3 1\n" + s_Good,
         {{2,
           "unknown line \"towr\" (expected tower, gate, pillar, title, solution, throw or a # comment)"}}},
        {"too few values",
         "title A\ntower 6 0 3\n" + s_Good,
         {{2, "tower takes 4 values (n x y h), this line has 3"}}},
        {"too many values",
         "title A\npillar 0 3 3 1\n" + s_Good,
         {{2, "pillar takes 3 values (x y h), this line has 4"}}},
        {"a word for a number",
         "title A\ngate -1 two 2 2\n" + s_Good,
         {{2, "y must be a number from 2 to 7, not \"two\""}}},
        {"no nan, inf or exponents",
         "title A\npillar nan 3 3\npillar 0 inf 3\npillar 0 3 1e0\npillar 0x1 3 3\n" + s_Good,
         {{2, "x must be a number from -5 to 5, not \"nan\""},
          {3, "y must be a number from 2 to 7, not \"inf\""},
          {4, "h must be a number from 0.5 to 8, not \"1e0\""},
          {5, "x must be a number from -5 to 5, not \"0x1\""}}},
        {"within the runner's reach",
         "title A\npillar 0 1.5 3\n" + s_Good,
         {{2, "y must be a number from 2 to 7, not 1.5"}}},
        {"beyond the back",
         "title A\ngate 0 7.01 1 3\n" + s_Good,
         {{2, "y must be a number from 2 to 7, not 7.01"}}},
        {"outside the picture",
         "title A\npillar -5.5 3 3\n" + s_Good,
         {{2, "x must be a number from -5 to 5, not -5.5"}}},
        {"half a crate",
         "title A\ntower 6.5 0 3 1\n" + s_Good,
         {{2, "n must be a whole number from 0 to 12, not \"6.5\""}}},
        {"a negative count",
         "title A\ntower -1 0 3 1\n" + s_Good,
         {{2, "n must be a whole number from 0 to 12, not \"-1\""}}},
        {"too many crates",
         "title A\ntower 13 0 3 1\n" + s_Good,
         {{2, "n must be a whole number from 0 to 12, not 13"}}},
        {"a tower above the picture",
         "title A\ntower 12 0 3 2\n" + s_Good,
         {{2, "the tower's top (h + 0.35 + n / 2) would be at 8.35, higher than 8"}}},
        {"heights",
         "title A\npillar 0 3 8.5\ntower 2 2 3 0.25\ngate -4 3 1 6.5\n" + s_Good,
         {{2, "h must be a number from 0.5 to 8, not 8.5"},
          {3, "h must be a number from 0.5 to 6, not 0.25"},
          {4, "h must be a number from 0.5 to 6, not 6.5"}}},
        {"a gate too narrow for its legs",
         "title A\ngate 0 3 0.25 2\n" + s_Good,
         {{2, "w must be a number from 0.5 to 10, not 0.25"}}},
        {"a gate's right leg outside the picture",
         "title A\ngate 3 3 4 2\n" + s_Good,
         {{2, "the gate's right leg (x + w) must stand at x -5 to 5, not 7"}}},
        {"every bad value of a line",
         "title A\ntower x 9 1 0\n" + s_Good,
         {{2, "n must be"}, {2, "x must be"}, {2, "y must be"}, {2, "h must be"}}},
        {"a second title",
         "title A\n" + s_Good + "title B\n",
         {{3, "a second title (the first is on line 1)"}}},
        {"an empty title", "title   # none\n" + s_Good, {{1, "the title is empty"}}},
        {"a title the font cannot draw",
         "title Caf\xc3\xa9\n" + s_Good,
         {{1, "plain letters, digits, spaces"}}},
        {"a title too long",
         "title " + std::string(33, 'a') + "\n" + s_Good,
         {{1, "longer than 32 characters"}}},
        {"crates inside a pillar",
         "title A\ntower 6 0 3 1\npillar 0.5 3 4\n" + s_Good,
         {{3, "this pillar would start inside the tower of line 2"}}},
        {"a beam through a tower's crates",
         "title A\ntower 6 0 3 1\ngate -1 3 2 2\n",
         {{3, "this gate would start inside the tower of line 2"}}},
        {"two gates on the same spot",
         "title A\ngate -1 3 2 2\ngate -1 3 2 3\n",
         {{3, "this gate would start inside the gate of line 2"}}},
        {"one fault per line that overlaps",
         "title A\npillar 0 3 3\npillar 0 3 3\npillar 0.2 3 3\n",
         {{3, "inside the pillar of line 2"}, {4, "inside the pillar of line 2"}}},
        {"too many boxes",
         "title A\n" + repeated("tower 12 0 3 1\n", 79),
         {{80, "too many boxes: this line brings the level to 1027, the scene holds 1024"}}},
        {"nothing above the height that counts as down",
         "title A\ntower 0 0 3 1\ntower 2 2 3 0.5\npillar -2 5 2.5\n",
         {{4, "nothing to knock down: no crate, pillar or beam stands above"}}},
        {"a throw before the solution",
         "title A\n" + s_Good + "throw 1 2 3\nsolution seed 1 par 1\nthrow 1 2 3\n",
         {{3, "a throw before the solution line"}}},
        {"too few throws",
         "title A\n" + s_Good + "solution seed 1 par 2\nthrow 1 2 3\n# the end\n",
         {{5, "the solution has par 2 but 1 throws"}}},
        {"two solutions",
         "title A\n" + s_Good + "solution seed 1 par 1\nthrow 1 2 3\nsolution seed 2 par 1\nthrow 1 2 3\n",
         {{5, "a second solution line: a level file holds one solution"}}},
        {"a throw outside the window",
         "title A\n" + s_Good + "solution seed 1 par 1\nthrow 1 1024 3\n",
         {{4, "a throw is \"throw <frames 1 to 100000> <x 0 to 1023> <y 0 to 767>\""}}},
        {"a solution line as the solutions file writes it",
         "title A\n" + s_Good + "solution level 1 seed 1 par 1\nthrow 1 2 3\n",
         {{3, "expected \"seed\" in the solution line"}}},
        {"faults of several lines, in order",
         "tower 6 0 3\ntitle A\npillar 0 3 3 3\n" + s_Good + "bridge 1\n",
         {{1, "tower takes 4 values"}, {3, "pillar takes 3 values"}, {5, "unknown line \"bridge\""}}},
    };
    // SCOPED_TRACE labels each failure with the case, and the lambda lists every fault in the
    // message when the count differs.
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        const LevelFile file = LevelFile::parse("levels/x.txt", c.text);
        EXPECT_FALSE(file.good());
        EXPECT_EQ(file.solution(), nullptr) << "a damaged file has no solution to offer";
        ASSERT_EQ(file.faults().size(), c.faults.size()) << [&] {
            std::string all;
            for (const std::string& f : file.faults())
                all += f + "\n";
            return all;
        }();
        for (std::size_t i = 0; i < c.faults.size(); ++i) {
            const std::string& fault = file.faults()[i];
            const std::string where = "levels/x.txt:" + std::to_string(c.faults[i].line) + ": ";
            // An rfind starting at position 0 can only match at the start, so this checks that the
            // fault begins with "file:line: ".
            EXPECT_EQ(fault.rfind(where, 0), 0u) << fault;
            EXPECT_NE(fault.find(c.faults[i].says), std::string::npos) << fault;
        }
    }
}

// Boxes that touch or stand apart are not faults. Pillars 0.71 apart only touch. The tower of 12
// crates on 1.65 reaches 1.65 + 0.35 + 6 = 8, exactly at the limit.
TEST(LevelFile, BoxesThatOnlyTouchOrStandApartAreGood) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"towers a unit apart, whatever their crates' turns",
         "tower 6 0 3 1\ntower 6 1 3 1\ntower 6 0 4 1\n"},
        {"a low tower under a gate's beam", "tower 2 0 3 0.5\ngate -1 3 2 3\n"},
        {"a tower between a gate's legs, behind its beam", "gate -1 2 2 2\ntower 3 0 2.5 2.5\n"},
        {"pillars touching", "pillar 0 3 3\npillar 0.71 3 3\n"},
        {"the corners of the area",
         "pillar -5 2 3\npillar 5 2 3\npillar -5 7 3\npillar 5 7 3\ngate -5 4.5 10 6\n"},
        {"a tower at the limits", "tower 12 0 3 1.65\ntower 0 1 3 6\n"},
    };
    for (const auto& c : cases) {
        const LevelFile file = LevelFile::parse("x.txt", std::string("title A\n") + c.second);
        EXPECT_TRUE(file.good()) << c.first << ": " << (file.good() ? "" : file.faults().front());
    }
}

// The hash follows the normalised calls, so title, comments, spacing, spelling of numbers and
// solution don't change it. Moving a builder or swapping two builders does.
TEST(LevelFile, TheContentHashSeesTheBoxesOnly) {
    const LevelFile plain = LevelFile::parse("a.txt", "title One\ntower 6 0 3 1\ngate -1 5 2 2\n");
    const LevelFile spelt =
        LevelFile::parse("b.txt", "# other words\ntitle Two\n\ttower  6 0.0 3.00 +1 # same\n"
                                  "gate -1 5 2 2\nsolution seed 3 par 1\nthrow 1 2 3\n");
    const LevelFile moved = LevelFile::parse("c.txt", "title One\ntower 6 0 3 1\ngate -1 5.5 2 2\n");
    const LevelFile reordered = LevelFile::parse("d.txt", "title One\ngate -1 5 2 2\ntower 6 0 3 1\n");
    ASSERT_TRUE(plain.good() && spelt.good() && moved.good() && reordered.good());
    EXPECT_EQ(plain.normalisedCalls(), "tower 6 0 3 1\ngate -1 5 2 2\n");
    EXPECT_EQ(plain.normalisedCalls(), spelt.normalisedCalls());
    EXPECT_EQ(plain.contentHash(), spelt.contentHash());
    EXPECT_NE(plain.contentHash(), moved.contentHash());
    EXPECT_NE(plain.contentHash(), reordered.contentHash()) << "the order of the boxes turns the crates";
}

// A missing file gives one fault with no line number and the system's error text.
TEST(LevelFile, AFileThatCannotBeReadIsAFault) {
    QuarnTest::ScratchDir dir;
    const LevelFile missing = LevelFile::read(dir.file("none.txt"));
    EXPECT_TRUE(missing.missing());
    ASSERT_EQ(missing.faults().size(), 1u);
    EXPECT_EQ(missing.faults()[0],
              dir.file("none.txt") + ": cannot open the level file (No such file or directory)");

    const std::string large = dir.file("large.txt");
    std::ofstream(large) << "title Large\n"
                         << s_Good << std::string(LevelLimits::s_MaxFileBytes, '#') << '\n';
    const LevelFile tooLarge = LevelFile::read(large);
    EXPECT_FALSE(tooLarge.missing());
    ASSERT_EQ(tooLarge.faults().size(), 1u);
    EXPECT_EQ(tooLarge.faults()[0], large + ":1: larger than a level file can be (262144 bytes)");

    const std::string good = dir.file("good.txt");
    std::ofstream(good) << "title Good\n" << s_Good;
    EXPECT_TRUE(LevelFile::read(good).good());
}

} // namespace
