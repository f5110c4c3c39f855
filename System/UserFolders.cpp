/*
 * Finds the user's folders on a POSIX system. The home folder comes from HOME or, failing that,
 * the user database. Base folders come from an XDG value or from a path under home. Only absolute
 * paths are accepted.
 */
#include "System/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace Quarn {
namespace CppHelpers {

namespace {

bool isAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

} // namespace

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string homeFolder() {
    std::string home = environmentValue("HOME");
    if (isAbsolute(home))
        return home;
    // getpwuid_r writes the entry's strings into this buffer; an entry that does not fit makes the
    // call fail, and the result is then empty.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return "";
}

std::string userBaseFolder(const std::string& xdgValue, const std::string& home, const char* belowHome) {
    if (isAbsolute(xdgValue))
        return xdgValue;
    if (isAbsolute(home))
        return home + "/" + belowHome;
    return "";
}

} // namespace CppHelpers
} // namespace Quarn
