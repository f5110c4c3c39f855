/*
 * Checks the store that keeps, for each 64-bit level hash, the fewest figures a level was won
 * with. A CustomScores is loaded from a text file or made empty, updated with record(), and
 * written with save(), which goes through a ".tmp" file beside the target. Problems go to the log
 * file that load and save are given. The three tests cover a save and reload that round-trip,
 * damaged lines that are reported by path and line number and then skipped, and failed saves that
 * explain why and leave what was there.
 */
#include "game/CustomScores.h"

#include "CapturedLog.h"
#include "ScratchDir.h"
#include "game/BestScores.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace {

// Reads in binary, so the text compares byte for byte with what was written, including any
// carriage returns.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CustomScores, KeepTheFewestFiguresAndReadBackWhatWasSaved) {
    QuarnTest::ScratchDir dir;
    const std::string path = dir.file(".level-scores");
    QuarnTest::CapturedLog log;
    CustomScores scores = CustomScores::load(path, log.file());
    EXPECT_EQ(scores.size(), 0u) << "no file yet, no scores";
    // A hash that was never recorded reports s_NoBestScore rather than a number of figures.
    EXPECT_EQ(scores.best(0x1234), s_NoBestScore);
    // record() answers true only when the count is strictly below the best so far. 9 is taken
    // first, a second 9 and then 12 are turned down, and 4 beats 9.
    EXPECT_TRUE(scores.record(0x1234, 9));
    EXPECT_FALSE(scores.record(0x1234, 9)) << "as many figures again is no better";
    EXPECT_FALSE(scores.record(0x1234, 12));
    EXPECT_TRUE(scores.record(0x1234, 4));
    EXPECT_FALSE(scores.record(0x1234, -1)) << "compared unsigned: a negative count never wins";
    // Zero figures is accepted as a best. The hash has its top bit set, so all 64 bits have to
    // survive the save and the reload.
    EXPECT_TRUE(scores.record(0xfedcba9876543210u, 0));
    ASSERT_TRUE(scores.save(path, log.file()));
    EXPECT_EQ(log.text(), "");
    // Each score is written as the hash in 16 lower-case, zero-padded hexadecimal digits, a space
    // and the count, with the two hashes here in ascending order. The leading "\n" in the searched
    // text lets other lines come before them.
    EXPECT_NE(contentOf(path).find("\n0000000000001234 4\nfedcba9876543210 0\n"), std::string::npos)
        << contentOf(path);
    struct stat info {};
    // stat() fails when nothing exists at the path, so a successful save leaves no temporary file
    // behind.
    EXPECT_NE(stat((path + ".tmp").c_str(), &info), 0) << "the temporary file is gone";

    // Reloading the saved file gives back both entries. An empty log shows that no line was judged
    // damaged.
    const CustomScores again = CustomScores::load(path, log.file());
    EXPECT_EQ(again.size(), 2u);
    EXPECT_EQ(again.best(0x1234), 4);
    EXPECT_EQ(again.best(0xfedcba9876543210u), 0);
    EXPECT_EQ(log.text(), "");
}

TEST(CustomScores, ADamagedLineIsNamedAndSkipped) {
    QuarnTest::ScratchDir dir;
    const std::string path = dir.file("scores");
    // The unnamed ofstream is flushed and closed at the end of this statement, before load() opens
    // the file.
    std::ofstream(path) << "# comment\n"
                        << "\n"
                        << "00000000000000aa 3\n"     // 3: good
                        << "00000000000000bb\n"       // 4: no score
                        << "0000000000000cc 3\n"      // 5: 15 digits
                        << "00000000000000dd 65535\n" // 6: the "no score" value
                        << "00000000000000ee -2\n"    // 7
                        << "00000000000000ff 2 9\n"   // 8: more than two words
                        << "0x000000000000ab 2\n"     // 9
                        << "00000000000000aa 2\r\n";  // 10: good, a better score for aa
    QuarnTest::CapturedLog log;
    const CustomScores scores = CustomScores::load(path, log.file());
    EXPECT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores.best(0xaa), 2);
    std::string expected;
    for (int line : {4, 5, 6, 7, 8, 9})
        expected += path + ":" + std::to_string(line) +
                    ": a score line is \"<hash: 16 hexadecimal digits> <figures: 0 to 65534>\"\n";
    EXPECT_EQ(log.text(), expected);
}

TEST(CustomScores, AFailedSaveSaysWhyAndLeavesTheOldFile) {
    QuarnTest::ScratchDir dir;
    // A default-constructed store needs no file, so the failures below come from save() alone.
    CustomScores scores;
    scores.record(7, 3);
    QuarnTest::CapturedLog log;
    // A folder where the file should be: the finished temporary file cannot replace it.
    const std::string blocked = dir.file("blocked");
    // A directory sits at the target path, so the temporary file can be written beside it but
    // cannot be moved over it.
    ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
    std::ofstream(blocked + "/inside") << "kept";
    EXPECT_FALSE(scores.save(blocked, log.file()));
    // The directory and its contents are left as they were.
    EXPECT_EQ(contentOf(blocked + "/inside"), "kept");
    struct stat info {};
    EXPECT_NE(stat((blocked + ".tmp").c_str(), &info), 0) << "the temporary file is removed";
    // rfind(…, 0) == 0 holds only when the log text starts with this message.
    EXPECT_EQ(
        log.text().rfind("The best scores of your own levels are not saved: cannot replace " + blocked, 0),
        0u)
        << log.text();

    QuarnTest::CapturedLog noFolder;
    // The parent folder does not exist, so the save fails earlier, while creating the temporary
    // file, and the message names the ".tmp" path.
    EXPECT_FALSE(scores.save(dir.file("missing/scores"), noFolder.file()));
    EXPECT_NE(noFolder.text().find("cannot write " + dir.file("missing/scores") + ".tmp"), std::string::npos)
        << noFolder.text();
}

} // namespace
