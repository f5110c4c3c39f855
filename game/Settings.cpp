/*
 * Reads and writes the settings file as `key = value` lines. load strips comments from each line,
 * skips blank ones and splits the rest at the first '='. It hands each pair to apply, which checks
 * the value by type and range and stores it. Any problem is logged with the file and line, and
 * that field keeps its default. save makes missing folders, writes every field back in the same
 * key form, and commits it through writeFileAtomically.
 */
#include "game/Settings.h"

#include "game/AtomicFile.h"
#include "game/FileLocations.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int s_MinWindowSide = 64;
constexpr int s_MaxWindowSide = 16384;

std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    // Both ends skip spaces, tabs and carriage returns, so lines ending in CRLF read like plain
    // ones.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

/// An integer from `min` to `max`, or the reason it is not one.
std::string readNumber(const std::string& value, int min, int max, int& out) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(value.c_str(), &end, 10);
    // Rejects empty text, trailing characters and values beyond long (errno ERANGE): "12px" stops
    // at 'p' and fails.
    if (value.empty() || *end != '\0' || errno != 0)
        return "'" + value + "' is not a whole number";
    // The range is checked on the long before it is narrowed to int.
    if (n < min || n > max)
        return "'" + value + "' is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")";
    out = static_cast<int>(n);
    return "";
}

std::string readFlag(const std::string& value, bool& out) {
    // Matching is case-sensitive: "Yes" is rejected.
    if (value == "yes" || value == "true" || value == "1") {
        out = true;
        return "";
    }
    if (value == "no" || value == "false" || value == "0") {
        out = false;
        return "";
    }
    return "'" + value + "' is neither yes nor no";
}

/// Applies one `key = value`; the reason when it cannot.
std::string apply(Settings& s, const std::string& key, const std::string& value) {
    if (key == "window-width")
        return readNumber(value, s_MinWindowSide, s_MaxWindowSide, s.windowWidth);
    if (key == "window-height")
        return readNumber(value, s_MinWindowSide, s_MaxWindowSide, s.windowHeight);
    if (key == "fullscreen")
        return readFlag(value, s.fullscreen);
    if (key == "muted")
        return readFlag(value, s.muted);
    if (key == "first-throw-made")
        return readFlag(value, s.firstThrowMade);
    if (key == "pad-dead-zone")
        return readNumber(value, 0, Settings::s_MaxDeadZone, s.padDeadZone);
    // Unknown keys are reported rather than ignored, so a misspelt key shows in the log.
    return "unknown setting '" + key + "'";
}

const char* flag(bool on) {
    return on ? "yes" : "no";
}

/// Makes `folder` and the folders above it that are missing.
bool makeFolders(const std::string& folder) {
    // Calls mkdir on each prefix that ends before a '/', then on the whole: "/a/b" gives "/a",
    // then "/a/b". Starting at 1 skips the empty prefix of an absolute path, and EEXIST counts as
    // success.
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

bool Settings::operator==(const Settings& o) const {
    return windowWidth == o.windowWidth && windowHeight == o.windowHeight && fullscreen == o.fullscreen &&
           muted == o.muted && firstThrowMade == o.firstThrowMade && padDeadZone == o.padDeadZone;
}

std::string Settings::path(const char* xdgConfigHome, const char* home) {
    return gameFolderIn(xdgConfigHome, home, ".config", "settings");
}

Settings Settings::load(const std::string& path, std::FILE* log) {
    Settings s;
    struct stat info;
    // Only a missing file is silent; any other stat failure goes on to the open attempt.
    if (stat(path.c_str(), &info) != 0 && errno == ENOENT)
        return s;
    std::ifstream in(path);
    if (!in || !S_ISREG(info.st_mode)) {
        std::fprintf(log, "%s: cannot be read (%s); the default settings are used\n", path.c_str(),
                     S_ISDIR(info.st_mode) ? "it is a folder" : std::strerror(errno));
        return s;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Everything from the first '#' is a comment, so a value cannot hold '#'.
        const std::string text = trim(line.substr(0, line.find('#')));
        if (text.empty())
            continue;
        const std::size_t equals = text.find('=');
        std::string problem = equals == std::string::npos
                                  ? "'" + text + "' is not a 'key = value' line"
                                  : apply(s, trim(text.substr(0, equals)), trim(text.substr(equals + 1)));
        if (!problem.empty())
            std::fprintf(log, "%s:%d: %s; that setting keeps its default\n", path.c_str(), number,
                         problem.c_str());
    }
    if (in.bad())
        std::fprintf(log, "%s: reading failed part way; the rest keeps the default settings\n", path.c_str());
    return s;
}

bool Settings::save(const std::string& path, std::FILE* log) const {
    const std::size_t slash = path.rfind('/');
    // A path with no slash, or only a leading one, needs no folder made.
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash))) {
        std::fprintf(log, "%s: cannot make its folder (%s); the settings are not kept\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    std::ostringstream text;
    text << "# Tumblewreck's settings, written when the game ends. -size and -fullscreen on the\n"
         << "# command line win over the window's.\n";
    // Written only when both sides are known; otherwise both keys are left out and load keeps
    // s_NoSize.
    if (windowWidth != s_NoSize && windowHeight != s_NoSize)
        text << "window-width = " << windowWidth << "\nwindow-height = " << windowHeight << "\n";
    text << "fullscreen = " << flag(fullscreen) << "\nmuted = " << flag(muted)
         << "\nfirst-throw-made = " << flag(firstThrowMade) << "\npad-dead-zone = " << padDeadZone << "\n";
    const std::string why = writeFileAtomically(path, text.str());
    if (!why.empty()) {
        std::fprintf(log, "%s: %s; the settings are not kept\n", path.c_str(), why.c_str());
        return false;
    }
    return true;
}
