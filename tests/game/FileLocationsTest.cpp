/*
 * Tests how FileLocations picks the data root, the best-scores file and the user folder for a run.
 * decide works only on a Facts record and touches no disk, so the table test can feed it made-up
 * paths. gather fills Facts from the working folder, XDG_DATA_HOME, HOME and the running program's
 * path, and isGameData judges a data/ folder. apply acts on a decision: it enters the data root,
 * makes the user folder and logs one line, or reports the first failure.
 */
#include "game/FileLocations.h"

#include "System/Fatal.h"

#include "CapturedLog.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Installed root that facts() puts in every record; tests that need a real folder overwrite
// installedRoot with a scratch path afterwards.
const char* const s_Installed = "/opt/tw/share/games/tumblewreck";

// One row of the decision table: the input facts and the three strings decide must give back.
struct Case {
    const char* name;
    FileLocations::Facts facts;
    // An empty expected dataRoot means the run stays in the working folder.
    const char* dataRoot; ///< "" for the working folder
    const char* scoresFile;
    const char* userFolder; ///< "" for none
};

// Only the four inputs that vary between cases are parameters; installedRoot is always s_Installed
// here.
FileLocations::Facts facts(bool dataHere, bool installed, const char* xdg, const char* home) {
    FileLocations::Facts f;
    f.dataInWorkingFolder = dataHere;
    f.installedRoot = s_Installed;
    f.installedDataPresent = installed;
    f.xdgDataHome = xdg;
    f.home = home;
    return f;
}

TEST(FileLocations, FollowsTheRuleForEveryStart) {
    // The rows show the rule: data/ in the working folder wins outright. Otherwise an installed
    // game puts its user folder under XDG_DATA_HOME only when that is absolute, with a trailing
    // slash dropped. Failing that it uses HOME/.local/share, with "." and ".." resolved, so
    // "/home/./ann/../bob/" gives "/home/bob/.local/share/tumblewreck".
    const Case cases[] = {
        {"checkout: data/ in the working folder", facts(true, false, "", "/home/ann"), "", ".scores", ""},
        {"checkout beats an install", facts(true, true, "/x", "/home/ann"), "", ".scores", ""},
        {"nothing anywhere: the working folder as always", facts(false, false, "/x", "/home/ann"), "",
         ".scores", ""},
        {"installed, default user folder", facts(false, true, "", "/home/ann"), s_Installed,
         "/home/ann/.local/share/tumblewreck/.scores", "/home/ann/.local/share/tumblewreck"},
        {"installed, XDG_DATA_HOME set", facts(false, true, "/data/ann", "/home/ann"), s_Installed,
         "/data/ann/tumblewreck/.scores", "/data/ann/tumblewreck"},
        {"installed, XDG_DATA_HOME with a trailing slash", facts(false, true, "/data/ann/", "/home/ann"),
         s_Installed, "/data/ann/tumblewreck/.scores", "/data/ann/tumblewreck"},
        {"installed, relative XDG_DATA_HOME is ignored", facts(false, true, "mine", "/home/ann"), s_Installed,
         "/home/ann/.local/share/tumblewreck/.scores", "/home/ann/.local/share/tumblewreck"},
        {"installed, home with dots", facts(false, true, "", "/home/./ann/../bob/"), s_Installed,
         "/home/bob/.local/share/tumblewreck/.scores", "/home/bob/.local/share/tumblewreck"},
        {"installed, XDG_DATA_HOME without any home", facts(false, true, "/data/ann", ""), s_Installed,
         "/data/ann/tumblewreck/.scores", "/data/ann/tumblewreck"},
    };
    // Every case checks all three outputs, and the case name goes into any failure message.
    for (const Case& c : cases) {
        const FileLocations where = FileLocations::decide(c.facts);
        EXPECT_EQ(where.dataRoot(), c.dataRoot) << c.name;
        EXPECT_EQ(where.scoresFile(), c.scoresFile) << c.name;
        EXPECT_EQ(where.userFolder(), c.userFolder) << c.name;
    }
}

// With installed data but neither an absolute XDG_DATA_HOME nor an absolute HOME, decide throws
// Fatal instead of returning a relative user folder; both an empty and a relative HOME are tried.
TEST(FileLocations, InstalledWithoutAnyHomeIsAClearError) {
    for (const char* home : {"", "relative/home"}) {
        try {
            FileLocations::decide(facts(false, true, "also/relative", home));
            // Reached only if decide returned normally.
            ADD_FAILURE() << "no error without a home folder (HOME \"" << home << "\")";
        } catch (const Quarn::Errors::Fatal& e) {
            EXPECT_NE(std::string(e.message()).find("XDG_DATA_HOME nor HOME"), std::string::npos)
                << e.message();
        }
    }
}

/// Runs a test body in another working folder and comes back, so later tests are unaffected.
class InFolder {
public:
    // The old folder is saved before the change, and the destructor returns to it even when an
    // assertion ends the test body early.
    explicit InFolder(const std::string& folder) : m_Back(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(m_Back); }

private:
    fs::path m_Back;
};

// isGameData needs characters, font and sounds to be folders; textures and photos alone are not
// enough, and a missing data/ is simply false.
TEST(FileLocations, TakesOnlyTheGamesDataForACheckout) {
    QuarnTest::ScratchDir scratch;
    EXPECT_FALSE(FileLocations::isGameData(scratch.file("data"))) << "no data/ at all";
    fs::create_directories(scratch.file("data/photos"));
    fs::create_directories(scratch.file("data/textures"));
    EXPECT_FALSE(FileLocations::isGameData(scratch.file("data"))) << "somebody's own data/";
    for (const char* part : {"data/characters", "data/font", "data/sounds"})
        fs::create_directories(scratch.file(part));
    EXPECT_TRUE(FileLocations::isGameData(scratch.file("data")));
    std::ofstream(scratch.file("data/sounds/throw.wav")) << "files inside are checked by the game itself";
    fs::remove_all(scratch.file("data/font"));
    // Replacing the font folder with a plain file makes the answer false again, although the file
    // names the same path.
    std::ofstream(scratch.file("data/font")) << "a file where the folder should be";
    EXPECT_FALSE(FileLocations::isGameData(scratch.file("data")));
}

// gather runs twice from different working folders with a known XDG_DATA_HOME; the variable is put
// back afterwards so later tests see the original environment.
TEST(FileLocations, GathersTheWorkingFolderAndTheEnvironment) {
    QuarnTest::ScratchDir scratch;
    for (const char* part : {"data/characters", "data/font", "data/sounds", "data/textures"})
        fs::create_directories(scratch.file(part));
    const std::string savedXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", "/somewhere/else", 1);
    FileLocations::Facts withData, without;
    {
        // Both InFolder objects live inside this block, so the inner one returns to scratch first
        // and the outer one then returns to the original folder before the environment is
        // restored.
        InFolder here(scratch.file(""));
        withData = FileLocations::gather("../share/games/tumblewreck");
        // Inside scratch/data there is no data/ folder of its own, so this gather must see no game
        // data in the working folder.
        InFolder inner(scratch.file("data"));
        without = FileLocations::gather("../share/games/tumblewreck/");
    }
    if (savedXdg.empty())
        ::unsetenv("XDG_DATA_HOME");
    else
        ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);

    EXPECT_TRUE(withData.dataInWorkingFolder);
    EXPECT_FALSE(without.dataInWorkingFolder);
    EXPECT_EQ(withData.xdgDataHome, "/somewhere/else");
    EXPECT_FALSE(withData.home.empty());
    // The test program is no installed game: its root is computed beside it but holds no data/.
    const fs::path program = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(withData.installedRoot,
              (program.parent_path().parent_path() / "share/games/tumblewreck").string());
    EXPECT_EQ(without.installedRoot, withData.installedRoot);
    EXPECT_FALSE(withData.installedDataPresent);
}

// An installed run must enter the installed root, log where data and scores are, and create every
// missing folder on the way to the user folder.
TEST(FileLocations, InstalledRunEntersTheDataAndMakesThePrivateUserFolder) {
    QuarnTest::ScratchDir scratch;
    fs::create_directories(scratch.file("prefix/share/games/tumblewreck/data"));
    // scratch/home does not exist yet, so apply must create it and each folder below it.
    FileLocations::Facts f = facts(false, true, "", scratch.file("home").c_str());
    f.installedRoot = scratch.file("prefix/share/games/tumblewreck");
    const FileLocations where = FileLocations::decide(f);
    QuarnTest::CapturedLog log;
    {
        InFolder started(scratch.file(""));
        where.apply(log.file());
        EXPECT_EQ(fs::current_path(), fs::path(f.installedRoot));
    }
    EXPECT_EQ(log.text(), "Data from " + f.installedRoot + "/data, best scores in " + scratch.file("home") +
                              "/.local/share/tumblewreck/.scores\n");
    for (const char* made : {"home", "home/.local", "home/.local/share", "home/.local/share/tumblewreck"}) {
        // Each of the four created folders must be a directory with permission bits exactly 0700.
        struct stat info {};
        ASSERT_EQ(::stat(scratch.file(made).c_str(), &info), 0) << made;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << made;
        // Masking with 0777 keeps only the permission bits, leaving out the file-type bits that
        // S_ISDIR checked.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
}

// A regular file where XDG_DATA_HOME points makes creating blocked/tumblewreck fail; apply must
// log that and return instead of throwing.
TEST(FileLocations, ReportsAUserFolderItCannotMakeAndGoesOn) {
    QuarnTest::ScratchDir scratch;
    fs::create_directories(scratch.file("root/data"));
    std::ofstream(scratch.file("blocked")) << "a file where the data home should be";
    FileLocations::Facts f = facts(false, true, scratch.file("blocked").c_str(), "/home/ann");
    f.installedRoot = scratch.file("root");
    QuarnTest::CapturedLog log;
    {
        InFolder started(scratch.file(""));
        // Any exception here would end the test, so reaching the check below shows apply went on.
        FileLocations::decide(f).apply(log.file());
    }
    EXPECT_NE(log.text().find("Cannot create the folder for the best scores " + scratch.file("blocked") +
                              "/tumblewreck: "),
              std::string::npos)
        << log.text();
}

// For a checkout, apply must leave the working folder, the log and the XDG folder exactly as they
// were, even though installed data is also present.
TEST(FileLocations, CheckoutRunTouchesNothing) {
    QuarnTest::ScratchDir scratch;
    const fs::path before = fs::current_path();
    QuarnTest::CapturedLog log;
    FileLocations::decide(facts(true, true, scratch.file("xdg").c_str(), "/home/ann")).apply(log.file());
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(log.text(), "");
    EXPECT_FALSE(fs::exists(scratch.file("xdg")));
}

// A missing installed root makes apply throw Fatal, and the message must name that path.
TEST(FileLocations, AnInstalledRootThatCannotBeEnteredIsNamed) {
    QuarnTest::ScratchDir scratch;
    FileLocations::Facts f = facts(false, true, "", scratch.file("home").c_str());
    f.installedRoot = scratch.file("gone");
    QuarnTest::CapturedLog log;
    try {
        FileLocations::decide(f).apply(log.file());
        ADD_FAILURE() << "entered a folder that does not exist";
    } catch (const Quarn::Errors::Fatal& e) {
        EXPECT_NE(std::string(e.message()).find(scratch.file("gone")), std::string::npos) << e.message();
    }
}

} // namespace
