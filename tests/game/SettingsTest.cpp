/*
 * Checks how Settings picks its file path, that a saved file loads back equal and leaves only the
 * settings file in its folder, that each bad line is reported while the good lines still apply,
 * and that a folder in place of the file or a failed save is reported. Each test works inside its
 * own ScratchDir, so the paths it writes are fresh. Each test passes a CapturedLog's file to load
 * or save and then compares the captured text in full.
 */
#include "game/Settings.h"

#include "CapturedLog.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Returns the file's whole content, so the last test can show that the failed save left the old
// file unchanged.
std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Settings, PathFollowsTheConfigFolderThenHome) {
    // An absolute first argument wins, and "tumblewreck/settings" goes below it; otherwise
    // ".config/tumblewreck/settings" goes below the second.
    EXPECT_EQ(Settings::path("/x/config", "/home/p"), "/x/config/tumblewreck/settings");
    EXPECT_EQ(Settings::path(nullptr, "/home/p"), "/home/p/.config/tumblewreck/settings");
    EXPECT_EQ(Settings::path("relative", "/home/p"), "/home/p/.config/tumblewreck/settings")
        << "a relative XDG_CONFIG_HOME is ignored, as the base directory rules say";
    // With neither folder known, the path is empty.
    EXPECT_EQ(Settings::path(nullptr, nullptr), "");
}

TEST(Settings, WhatIsSavedIsReadBackAndTheWriteLeavesNoTemporaryFile) {
    QuarnTest::ScratchDir dir;
    // Neither folder on this path exists yet, so save must create config/tumblewreck itself.
    const std::string path = dir.file("config/tumblewreck/settings");
    Settings saved;
    saved.windowWidth = 1600;
    saved.windowHeight = 900;
    saved.fullscreen = true;
    saved.muted = true;
    saved.firstThrowMade = true;
    saved.padDeadZone = 6000;
    QuarnTest::CapturedLog log;
    ASSERT_TRUE(saved.save(path, log.file())) << log.text();
    EXPECT_EQ(Settings::load(path, log.file()), saved);
    EXPECT_EQ(log.text(), "");
    struct stat info;
    // stat returns non-zero when nothing exists at the name, so this shows no "settings.new" is
    // left behind.
    EXPECT_NE(stat((path + ".new").c_str(), &info), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("config/tumblewreck")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"settings"}) << "no temporary file left beside it";
    // A missing file is not an error: the result equals a default Settings and nothing is logged.
    EXPECT_EQ(Settings::load(dir.file("none"), log.file()), Settings()) << "a missing file: defaults";
    EXPECT_EQ(log.text(), "") << "and silence";
}

TEST(Settings, EachBadLineIsNamedAndKeepsItsDefaultWhileTheOthersApply) {
    QuarnTest::ScratchDir dir;
    const std::string path = dir.file("settings");
    std::ofstream(path) << "# a comment\n"
                           "\n"
                           "muted = yes   # trailing comment\n"
                           "window-width = wide\n"
                           "window-height = 12\n"
                           "fullscreen = maybe\n"
                           "colour = blue\n"
                           "just words\n"
                           "pad-dead-zone = 99999\n"
                           "first-throw-made=1\n";
    QuarnTest::CapturedLog log;
    const Settings s = Settings::load(path, log.file());
    EXPECT_TRUE(s.muted);
    EXPECT_TRUE(s.firstThrowMade);
    EXPECT_EQ(s.windowWidth, Settings::s_NoSize);
    EXPECT_EQ(s.windowHeight, Settings::s_NoSize);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.padDeadZone, Settings::s_DefaultDeadZone);
    const std::string keep = "; that setting keeps its default\n";
    // Each message is "path:line: reason" plus the same suffix, in file order, with nothing else
    // in the log.
    EXPECT_EQ(log.text(), path + ":4: 'wide' is not a whole number" + keep + path +
                              ":5: '12' is out of range (64 to 16384)" + keep + path +
                              ":6: 'maybe' is neither yes nor no" + keep + path +
                              ":7: unknown setting 'colour'" + keep + path +
                              ":8: 'just words' is not a 'key = value' line" + keep + path +
                              ":9: '99999' is out of range (0 to 32000)" + keep);
}

TEST(Settings, AnUnreadableFileIsReportedAndAFailedWriteKeepsTheOldFile) {
    QuarnTest::ScratchDir dir;
    const std::string folder = dir.file("settings");
    // A folder at the settings path makes load fail on a path that exists.
    mkdir(folder.c_str(), 0700);
    QuarnTest::CapturedLog log;
    EXPECT_EQ(Settings::load(folder, log.file()), Settings());
    EXPECT_EQ(log.text(), folder + ": cannot be read (it is a folder); the default settings are used\n");

    const std::string path = dir.file("old");
    std::ofstream(path) << "muted = yes\n";
    Settings s;
    QuarnTest::CapturedLog failed;
    // "old" is a regular file, so no folder can be made below it and save returns false.
    EXPECT_FALSE(s.save(path + "/below/a/file", failed.file())) << "a file stands where a folder must be";
    EXPECT_NE(failed.text().find(path + "/below/a/file: cannot make its folder"), std::string::npos)
        << failed.text();
    EXPECT_EQ(read(path), "muted = yes\n");
}

} // namespace
