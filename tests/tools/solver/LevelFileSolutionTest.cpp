// The par and throws written into a level file's own text, and the file replaced atomically.

#include "tools/solver/LevelFileSolution.h"

#include "game/LevelFile.h"
#include "game/ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Solver::LevelFileSolution;

// The test reads throws[1].frames as 20 and throws[1].y as 610, so each throw triple is frames, x,
// y.
LevelSolution found() {
    LevelSolution s;
    s.seed = 7;
    s.par = 2;
    s.throws = {{10, 500, 600}, {20, 510, 610}};
    s.note = "found by tumblewreck-solve --seed 7 in 3 s (24 throws tried)";
    return s;
}

// The text expected for found(): the note as a "# " comment line, the solution line, then each
// throw indented by two spaces.
const std::string s_Block = "# found by tumblewreck-solve --seed 7 in 3 s (24 throws tried)\n"
                            "solution seed 7 par 2\n"
                            "  throw 10 500 600\n"
                            "  throw 20 510 610\n";

// Turns each "\n" into "\r\n", so the CR LF case can be written as its LF text.
std::string withCrlf(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Read in binary mode, so a "\r" comes back exactly as written.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LevelFileSolution, GoesInPlaceOfTheOldOneOrAtTheEndKeepingEveryOtherLine) {
    // In the old-block case the solver's own note above it is replaced with the block, while the
    // lines after the last throw stay. In the player's case "# my best try" is not that note, so
    // it stays, and so does the blank line that ended the old block. In the CR LF case the added
    // block takes the file's line ending too.
    const struct {
        const char* what;
        std::string before;
        std::string after;
    } cases[] = {
        {"none yet: at the end, after a blank line", "title T\npillar 0 3 4   # mine\n",
         "title T\npillar 0 3 4   # mine\n\n" + s_Block},
        {"no line end after the last line", "title T\npillar 0 3 4", "title T\npillar 0 3 4\n\n" + s_Block},
        {"a blank line ends the file already", "title T\npillar 0 3 4\n\n",
         "title T\npillar 0 3 4\n\n" + s_Block},
        {"an old one, in its place, with the note this solver wrote above it",
         "title T\n# found by tumblewreck-solve --seed 1 in 9 s (99 throws tried)\nsolution seed 1 par 3\n"
         "  throw 1 2 3\n  throw 4 5 6 # a comment\n  throw 7 8 9\npillar 0 3 4\n# the end\n",
         "title T\n" + s_Block + "pillar 0 3 4\n# the end\n"},
        {"the player's own comment above an old one stays",
         "title T\n# my best try\nsolution seed 1 par 1\nthrow 1 2 3\n\npillar 0 3 4\n",
         "title T\n# my best try\n" + s_Block + "\npillar 0 3 4\n"},
        {"lines ending in CR LF", "title T\r\npillar 0 3 4\r\n",
         withCrlf("title T\npillar 0 3 4\n\n" + s_Block)},
    };
    // Each result must parse cleanly and give back seed 7, par 2 and both throws.
    for (const auto& c : cases) {
        const std::string after = LevelFileSolution::withSolution(c.before, found());
        EXPECT_EQ(after, c.after) << c.what;
        const LevelFile read = LevelFile::parse("level.txt", after);
        ASSERT_TRUE(read.good()) << c.what << ": " << (read.faults().empty() ? "" : read.faults()[0]);
        ASSERT_NE(read.solution(), nullptr) << c.what;
        EXPECT_EQ(read.solution()->seed, 7u) << c.what;
        EXPECT_EQ(read.solution()->par, 2) << c.what;
        ASSERT_EQ(read.solution()->throws.size(), 2u) << c.what;
        EXPECT_EQ(read.solution()->throws[1].frames, 20) << c.what;
        EXPECT_EQ(read.solution()->throws[1].y, 610) << c.what;
        // Adding the solution must leave the level's content hash as it was before.
        EXPECT_EQ(read.contentHash(), LevelFile::parse("level.txt", c.before).contentHash())
            << c.what << ": the same boxes";
    }
    // With an empty note, no "# " line is written above the solution.
    LevelSolution plain = found();
    plain.note.clear();
    EXPECT_EQ(LevelFileSolution::withSolution("title T\npillar 0 3 4\n", plain),
              "title T\npillar 0 3 4\n\nsolution seed 7 par 2\n  throw 10 500 600\n  throw 20 510 610\n")
        << "no note, no comment line";
}

TEST(LevelFileSolution, ReplacesTheFileAtomicallyWithItsPermissions) {
    QuarnTest::ScratchDir dir;
    const std::string path = dir.file("level.txt");
    // The file gets mode 0640 first, so the check below shows that write keeps the old file's
    // permissions.
    std::ofstream(path) << "old\n";
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // An empty string from write means success; a failure comes back as a message naming the path.
    EXPECT_EQ(LevelFileSolution::write(path, "new text\n"), "");
    EXPECT_EQ(contentOf(path), "new text\n");
    struct stat written {};
    ASSERT_EQ(::stat(path.c_str(), &written), 0);
    // The mask 07777 keeps the permission and special bits and drops the file-type bits.
    EXPECT_EQ(written.st_mode & 07777, 0640u);

    // Through a symbolic link its target is replaced, and the link stays a link.
    const std::string link = dir.file("link.txt");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    EXPECT_EQ(LevelFileSolution::write(link, "through the link\n"), "");
    // Writing through the link must replace its target's text and leave the link itself a symbolic
    // link.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(contentOf(path), "through the link\n");

    // What cannot be replaced is named, and left as it was with nothing beside it.
    const std::string missing = LevelFileSolution::write(dir.file("missing.txt"), "x\n");
    EXPECT_NE(missing.find("missing.txt"), std::string::npos) << missing;
    std::filesystem::create_directory(dir.file("folder"));
    // A directory is refused by name and is still a directory afterwards.
    const std::string folder = LevelFileSolution::write(dir.file("folder"), "x\n");
    EXPECT_NE(folder.find("folder"), std::string::npos) << folder;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder")));
    // The directory holds only these three names, so neither failed write left a temporary file
    // beside the others.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder", "level.txt", "link.txt"}))
        << "no temporary file left";
}

} // namespace
