/*
 * Tests loadBestScores and saveBestScores against byte images built here: a little-endian 32-bit
 * version followed by little-endian 32-bit entries. Each test starts from a Table filled with
 * s_NoBestScore, loads or saves through a path in a scratch folder, and checks both the entries
 * and the exact text written to a captured log. Loading is checked for missing, short and wrongly
 * versioned files. Saving is checked for its byte layout, for a round trip, and for what happens
 * when the temporary file or the folder cannot be made.
 */
#include "game/BestScores.h"

#include "CapturedLog.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Emits the least significant byte first. Casting to uint32 before shifting keeps the shift well
// defined for negative values, so -100 becomes 9C FF FF FF.
void appendInt32(Bytes& bytes, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

/// A file image: the version, then the given entries.
Bytes scoresImage(std::int32_t version, const std::vector<std::int32_t>& entries) {
    Bytes bytes;
    appendInt32(bytes, version);
    for (std::int32_t e : entries)
        appendInt32(bytes, e);
    return bytes;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The array the loader fills, preset to s_NoBestScore so that any entry left untouched is visible.
struct Table {
    std::int32_t entries[s_BestScoreCount];
    Table() { std::fill(std::begin(entries), std::end(entries), s_NoBestScore); }
};

// Consecutive values from first, one per entry, so a shifted or reordered read changes what is
// compared.
std::vector<std::int32_t> sixteen(std::int32_t first) {
    std::vector<std::int32_t> v;
    for (int i = 0; i < s_BestScoreCount; ++i)
        v.push_back(first + i);
    return v;
}

class BestScoresFile : public ::testing::Test {
protected:
    QuarnTest::ScratchDir dir;
    std::string path = dir.file(".scores");
    QuarnTest::CapturedLog log;
    Table table;
};

TEST_F(BestScoresFile, MissingFileKeepsEveryLevelUnscored) {
    loadBestScores(path.c_str(), table.entries, log.file());
    EXPECT_EQ(log.text(), "[none]\n");
    for (std::int32_t e : table.entries)
        EXPECT_EQ(e, s_NoBestScore);
}

TEST_F(BestScoresFile, AcceptsVersionsOfTheHundredsDecade) {
    struct {
        std::int32_t version;
        bool accepted;
    } cases[] = {{100, true}, {105, true}, {109, true}, {99, false}, {110, false}, {0, false}, {-100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        writeFile(path, scoresImage(c.version, sixteen(3)));
        // A fresh log and table for each case keep one case's output and entries from leaking into
        // the next.
        QuarnTest::CapturedLog caseLog;
        Table t;
        loadBestScores(path.c_str(), t.entries, caseLog.file());
        if (c.accepted) {
            EXPECT_EQ(caseLog.text(), "Reading best scores ... [OK]\n");
            EXPECT_EQ(std::vector<std::int32_t>(std::begin(t.entries), std::end(t.entries)), sixteen(3));
        } else {
            EXPECT_EQ(caseLog.text(), "Reading best scores ... [version mismatch]\n");
            for (std::int32_t e : t.entries)
                EXPECT_EQ(e, s_NoBestScore);
        }
    }
}

TEST_F(BestScoresFile, ShortFileFillsTheEntriesItHolds) {
    Bytes bytes = scoresImage(100, {7, 8, 9});
    // These two bytes make an incomplete fourth entry, so entries from index 3 on stay unscored.
    bytes.push_back(1); // half an entry is not an entry
    bytes.push_back(0);
    writeFile(path, bytes);
    loadBestScores(path.c_str(), table.entries, log.file());
    EXPECT_EQ(log.text(), "Reading best scores ... [OK]\n");
    EXPECT_EQ(table.entries[0], 7);
    EXPECT_EQ(table.entries[2], 9);
    for (int i = 3; i < s_BestScoreCount; ++i)
        EXPECT_EQ(table.entries[i], s_NoBestScore) << i;
}

TEST_F(BestScoresFile, FileShorterThanTheVersionIsAMismatch) {
    // Two bytes cannot hold the 4-byte version, so the file counts as a mismatch and the table is
    // left untouched.
    writeFile(path, Bytes{100, 0});
    loadBestScores(path.c_str(), table.entries, log.file());
    EXPECT_EQ(log.text(), "Reading best scores ... [version mismatch]\n");
    EXPECT_EQ(table.entries[0], s_NoBestScore);
}

TEST_F(BestScoresFile, SaveWritesVersion100LittleEndianAndReadsBack) {
    // The existing file is at version 105; the check below expects 100 to be written regardless.
    writeFile(path, scoresImage(105, sixteen(1)));
    table.entries[0] = 12;
    table.entries[10] = 0x01020304;
    ASSERT_TRUE(saveBestScores(path.c_str(), table.entries, log.file()));
    EXPECT_EQ(log.text(), "Saving best scores  ... [OK]\n");

    Bytes bytes = readFile(path);
    // 68 bytes is the 4-byte version plus 16 four-byte entries.
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{100, 0, 0, 0, 12, 0, 0, 0}));
    // Entry 10 starts at byte 4 + 10 × 4 = 44, and 0x01020304 stored little-endian reads 04 03 02
    // 01.
    EXPECT_EQ(Bytes(bytes.begin() + 44, bytes.begin() + 48), (Bytes{4, 3, 2, 1}));
    // The save is prepared in path + ".tmp", which must be gone once it succeeds.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    Table back;
    QuarnTest::CapturedLog readLog;
    loadBestScores(path.c_str(), back.entries, readLog.file());
    EXPECT_EQ(std::vector<std::int32_t>(std::begin(back.entries), std::end(back.entries)),
              std::vector<std::int32_t>(std::begin(table.entries), std::end(table.entries)));
}

TEST_F(BestScoresFile, FailedSaveKeepsTheOldFileWholeAndSaysSo) {
    const Bytes old = scoresImage(100, sixteen(20));
    writeFile(path, old);
    // Something that cannot be written stands where the new table would be prepared.
    std::filesystem::create_directory(path + ".tmp");
    table.entries[0] = 1;
    EXPECT_FALSE(saveBestScores(path.c_str(), table.entries, log.file()));
    // The old bytes must still be there, because the failed save never replaced the file.
    EXPECT_EQ(readFile(path), old);
    const std::string text = log.text();
    // rfind with position 0 checks that the log starts with the save prefix, including its two
    // spaces.
    EXPECT_EQ(text.rfind("Saving best scores  ... ", 0), 0u) << text;
    EXPECT_EQ(text.find("[OK]"), std::string::npos) << text;
    EXPECT_NE(text.find(".scores.tmp"), std::string::npos) << text;
}

TEST_F(BestScoresFile, SaveIntoAMissingFolderFailsWithoutCreatingAnything) {
    // The folder "gone" is never created, so the save has nowhere to put either file.
    const std::string nowhere = dir.file("gone/.scores");
    EXPECT_FALSE(saveBestScores(nowhere.c_str(), table.entries, log.file()));
    EXPECT_NE(log.text().find("[FAILED]"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

} // namespace
