/*
 * Checks that readLevelSolutions turns a solutions text into levels with their notes and throws,
 * that formatLevelSolutions writes text that reads back unchanged, and that every malformed input
 * comes back Damaged with no levels. Each test writes its text through the fixture's write helper
 * into one scratch file, then reads it back by path. Error texts must start with that path,
 * followed by " line N" when a line is at fault.
 */
#include "game/LevelSolutions.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The sample has a header comment cut off by a blank line, so it is no note, and a comment
// directly above the first level line, which is. The second level uses CRLF line ends, the largest
// 32-bit seed and throw coordinates at 1023 and 767, one below the values rejected further down.
// Levels come in file order, 1 before 0.
const char* const s_Good = "# a header\n"
                           "\n"
                           "# found by hand\n"
                           "level 1 layout 0 seed 7 par 2\n"
                           "  throw 12 400 700\n"
                           "  throw 1 0 767\n"
                           "level 0 layout 10 seed 4294967295 par 1\r\n"
                           "  throw 100000 1023 0\r\n";

class SolutionsFile : public ::testing::Test {
protected:
    std::string write(const std::string& text) {
        // Binary mode writes the CRLF endings as given. The temporary stream is flushed and closed
        // at the end of this statement, before the path is read back.
        std::ofstream(m_Path, std::ios::binary) << text;
        return m_Path;
    }
    QuarnTest::ScratchDir m_Dir;
    // This initialiser may use m_Dir only because m_Dir is declared first, and members are built
    // in declaration order.
    std::string m_Path = m_Dir.file("pars.txt");
};

TEST_F(SolutionsFile, ReadsEveryLevelWithItsThrows) {
    const SolutionsRead read = readLevelSolutions(write(s_Good));
    ASSERT_EQ(read.outcome, SolutionsRead::Read) << read.error;
    ASSERT_EQ(read.levels.size(), 2u);
    const LevelSolution& first = read.levels[0];
    EXPECT_EQ(first.level, 1);
    EXPECT_EQ(first.layout, 0);
    EXPECT_EQ(first.seed, 7u);
    EXPECT_EQ(first.par, 2);
    EXPECT_EQ(first.note, "found by hand");
    // Level 0's line comes right after level 1's throw lines, so no comment sits directly above
    // it.
    EXPECT_EQ(read.levels[1].note, "") << "only the comment right above a level line is its note";
    ASSERT_EQ(first.throws.size(), 2u);
    EXPECT_EQ(first.throws[0].frames, 12);
    EXPECT_EQ(first.throws[0].x, 400);
    EXPECT_EQ(first.throws[0].y, 700);
    EXPECT_EQ(read.levels[1].seed, 4294967295u);
    EXPECT_EQ(read.levels[1].throws[0].frames, 100000);
}

TEST_F(SolutionsFile, WhatIsWrittenReadsBackTheSame) {
    const std::vector<LevelSolution> levels = readLevelSolutions(write(s_Good)).levels;
    const std::string text = formatLevelSolutions("made by a test\n\nsecond paragraph", levels);
    // rfind with position 0 tests for a prefix. Each header line gets "# ", and the empty line
    // between paragraphs becomes a lone "#".
    EXPECT_EQ(text.rfind("# made by a test\n#\n# second paragraph\n", 0), 0u) << text;
    const SolutionsRead again = readLevelSolutions(write(text));
    ASSERT_EQ(again.outcome, SolutionsRead::Read) << again.error;
    // Formatting the levels that were read back gives the same text again, so notes, seeds and
    // throws all survive the trip.
    EXPECT_EQ(formatLevelSolutions("made by a test\n\nsecond paragraph", again.levels), text);
}

TEST_F(SolutionsFile, EveryDamageIsNamedWithItsLine) {
    struct Case {
        const char* text;
        const char* where; ///< the line named, if any
        const char* what;  ///< part of the reason
    } cases[] = {
        {"", "", "no level line"},
        {"# only words\n", "", "no level line"},
        {"  throw 1 2 3\n", "line 1", "before any level"},
        {"level 1 layout 0 seed 1 par 2\n  throw 1 2 3\n", "line 2", "par 2 but 1 throws"},
        {"level 1 layout 0 seed 1 par 1\n  throw 1 2 3\n  throw 1 2 3\n", "line 3",
         "more throws than its par"},
        {"level 1 layout 0 seed 1 par 1\n  throw 1 2 3\nlevel 1 layout 0 seed 1 par 1\n  throw 1 2 3\n",
         "line 3", "given twice"},
        {"level 2 layout 0 seed 1 par 1\n", "line 1", "built from layout 1, not 0"},
        {"level 11 layout 10 seed 1 par 1\n", "line 1", "level must be a whole number from 0 to 10"},
        {"level 1 layout 0 seed 1 par 0\n", "line 1", "par must be a whole number from 1"},
        {"level 1 layout 0 seed -1 par 1\n", "line 1", "seed must be"},
        {"level 1 layout 0 seed 1 par 1x\n", "line 1", "par must be"},
        {"level 1 layout 0 par 1 seed 1\n", "line 1", "expected \"seed\""},
        {"level 1 layout 0 seed 1 par 1 extra\n", "line 1", "unexpected \"extra\""},
        {"level 1 layout 0 seed 1 par 1\n  throw 0 2 3\n", "line 2", "a throw is"},
        {"level 1 layout 0 seed 1 par 1\n  throw 1 1024 3\n", "line 2", "a throw is"},
        {"level 1 layout 0 seed 1 par 1\n  throw 1 2 768\n", "line 2", "a throw is"},
        {"level 1 layout 0 seed 1 par 1\n  throw 1 2\n", "line 2", "a throw is"},
        {"level 1 layout 0 seed 1 par 1\n  throw 1 2 3 4\n", "line 2", "unexpected \"4\""},
        {"lvel 1\n", "line 1", "unknown line \"lvel\""},
        {"level 1 layout 0 seed 1 par 99999999999999999999\n", "line 1", "par must be"},
    };
    for (const Case& c : cases) {
        const SolutionsRead read = readLevelSolutions(write(c.text));
        EXPECT_EQ(read.outcome, SolutionsRead::Damaged) << c.text;
        EXPECT_TRUE(read.levels.empty()) << c.text;
        const std::string where = *c.where != '\0' ? " " + std::string(c.where) : "";
        // The error has to start with the path, and the reason only has to appear somewhere in it.
        // The last case shows that an overflowing par is reported as a bad par rather than
        // wrapped.
        EXPECT_EQ(read.error.rfind(m_Path + where + ": ", 0), 0u) << read.error;
        EXPECT_NE(read.error.find(c.what), std::string::npos) << read.error;
    }
}

} // namespace
