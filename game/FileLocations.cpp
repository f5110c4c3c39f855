/*
 * Decides where game data and the best-scores file live, in three steps. gather reads the working
 * folder, the program's own path, XDG_DATA_HOME and HOME into Facts. decide turns Facts into
 * folders without touching the system. apply enters the data root and creates the user folder.
 * When the data is in the working folder, or no installed data is found, decide leaves every path
 * empty and apply does nothing.
 */
#include "game/FileLocations.h"

#include "System/Fatal.h"
#include "System/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/// The user's data folder: $XDG_DATA_HOME, else ~/.local/share.
std::string userDataHome(const FileLocations::Facts& facts) {
    const std::string folder =
        Quarn::CppHelpers::userBaseFolder(facts.xdgDataHome, facts.home, ".local/share");
    // An empty result means neither variable gave a usable folder.
    if (folder.empty())
        throw Quarn::Errors::Fatal("Tumblewreck cannot find a folder for its best scores: neither "
                                   "XDG_DATA_HOME nor HOME names an absolute folder");
    return folder;
}

/// The path in its shortest form, without a trailing slash.
std::string normal(const fs::path& path) {
    // "/a/b/../c/" becomes "/a/c/" and then "/a/c". The root "/" keeps its slash because its
    // length is 1.
    std::string text = path.lexically_normal().string();
    if (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

/// Makes every missing folder of path with mode 0700; the reason of the first failure, or "".
std::string makeFolders(const fs::path& path) {
    fs::path partial;
    // Folders are made one prefix at a time: "/home/u/x" tries "/", "/home", "/home/u",
    // "/home/u/x". EEXIST for parts already there is ignored, and the umask still applies to 0700.
    for (const fs::path& part : path) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return std::strerror(errno);
    }
    // EEXIST is also returned for a file, so the final path is checked as a folder.
    return isFolder(path) ? "" : "a file is in the way";
}

} // namespace

bool FileLocations::isGameData(const std::string& folder) {
    // All four subfolders must exist for a folder to count as game data.
    for (const char* part : {"characters", "font", "sounds", "textures"})
        if (!isFolder(fs::path(folder) / part))
            return false;
    return true;
}

FileLocations FileLocations::decide(const Facts& facts) {
    FileLocations where;
    // Data in the working folder takes precedence over an installed copy.
    if (facts.dataInWorkingFolder || !facts.installedDataPresent)
        return where;
    where.m_DataRoot = facts.installedRoot;
    where.m_UserFolder = normal(fs::path(userDataHome(facts)) / "tumblewreck");
    where.m_ScoresFile = where.m_UserFolder + "/.scores";
    return where;
}

FileLocations::Facts FileLocations::gather(const std::string& installedFromProgram) {
    Facts facts;
    facts.dataInWorkingFolder = isGameData("data");
    std::error_code error;
    // The program's own path on Linux; installedFromProgram is taken relative to its folder.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error && program.is_absolute()) {
        facts.installedRoot = normal(program.parent_path() / installedFromProgram);
        facts.installedDataPresent = isFolder(fs::path(facts.installedRoot) / "data");
    }
    facts.xdgDataHome = Quarn::CppHelpers::environmentValue("XDG_DATA_HOME");
    facts.home = Quarn::CppHelpers::homeFolder();
    return facts;
}

void FileLocations::apply(std::FILE* log) const {
    if (m_DataRoot.empty())
        return;
    // Entering the root lets the relative "data/..." paths resolve there.
    if (::chdir(m_DataRoot.c_str()) != 0)
        throw Quarn::Errors::Fatal("Tumblewreck cannot enter its data folder %s: %s", m_DataRoot.c_str(),
                                   std::strerror(errno));
    std::fprintf(log, "Data from %s/data, best scores in %s\n", m_DataRoot.c_str(), m_ScoresFile.c_str());
    const std::string failure = makeFolders(m_UserFolder);
    // Failing to create the folder is only logged; the game still starts.
    if (!failure.empty())
        std::fprintf(log, "Cannot create the folder for the best scores %s: %s\n", m_UserFolder.c_str(),
                     failure.c_str());
    std::fflush(log);
}

std::string gameFolderIn(const char* xdgValue, const char* home, const char* belowHome, const char* name) {
    // Null values count as empty, and an empty base yields an empty path.
    const std::string base = Quarn::CppHelpers::userBaseFolder(xdgValue != nullptr ? xdgValue : "",
                                                               home != nullptr ? home : "", belowHome);
    return base.empty() ? base : base + "/tumblewreck/" + name;
}
