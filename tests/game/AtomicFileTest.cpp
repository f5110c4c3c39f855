/*
 * Tests writeFileAtomically in a scratch folder. A new file gets the usual mode under the umask; a
 * replacement made through a symlink keeps the link and the target's mode; a failure returns a
 * reason and leaves the folder as it was. An empty returned string means success, and filesIn
 * counts entries to show that no temporary file is left behind.
 */
#include "game/AtomicFile.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits; if stat
// fails, s stays zeroed and the mode reads 0.
mode_t modeOf(const std::string& path) {
    struct stat s {};
    ::stat(path.c_str(), &s);
    return s.st_mode & 07777;
}

/// Files left in the folder besides those named.
int filesIn(const std::string& folder) {
    int count = 0;
    // Every entry counts, whether file, folder or link; dir.file("") yields the folder itself.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST(AtomicFile, WritesANewFileWithTheUsualPermissions) {
    QuarnTest::ScratchDir dir;
    // The umask is set only around the call so that 0666 & ~022 = 0644 holds whatever umask the
    // runner has; the old mask is restored right after.
    const mode_t mask = ::umask(022);
    EXPECT_EQ(writeFileAtomically(dir.file("new.txt"), "one\n"), "");
    ::umask(mask);
    EXPECT_EQ(fileText(dir.file("new.txt")), "one\n");
    EXPECT_EQ(modeOf(dir.file("new.txt")), 0644u) << "not mkstemp's 0600";
    EXPECT_EQ(filesIn(dir.file("")), 1) << "no temporary file left";
}

TEST(AtomicFile, ReplacesAFileKeepingItsPermissionsAndLinks) {
    QuarnTest::ScratchDir dir;
    const std::string target = dir.file("level.txt"), link = dir.file("link.txt");
    std::ofstream(target) << "old\n";
    ::chmod(target.c_str(), 0640);
    std::filesystem::create_symlink(target, link);
    EXPECT_EQ(writeFileAtomically(link, "new\n"), "");
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(fileText(target), "new\n");
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(filesIn(dir.file("")), 2);
}

TEST(AtomicFile, AFailureSaysWhyAndLeavesNothingBehind) {
    QuarnTest::ScratchDir dir;
    std::ofstream(dir.file("plain")) << "a file, not a folder\n";
    // The path runs through a regular file, so no temporary can be created beside the target.
    const std::string why = writeFileAtomically(dir.file("plain") + "/level.txt", "text\n");
    EXPECT_NE(why.find("cannot make a temporary file beside " + dir.file("plain") + "/level.txt"),
              std::string::npos)
        << why;
    EXPECT_EQ(fileText(dir.file("plain")), "a file, not a folder\n");
    EXPECT_EQ(filesIn(dir.file("")), 1);
}

} // namespace
