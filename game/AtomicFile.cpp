/*
 * Replaces a file by writing a temporary file beside it and renaming it over the target; the
 * helpers build errno-based messages, loop writes, and find the real target and the mode to keep.
 */
#include "game/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

std::string failure(const char* what, const std::string& path) {
    // Reads errno when called, so callers must call it before anything else can change errno.
    return std::string("cannot ") + what + " " + path + " (" + std::strerror(errno) + ")";
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as failure so the loop cannot spin forever.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

/// The mode a new file gets from open(2) with 0666 under the process's umask.
mode_t newFileMode() {
    // The umask can only be read by setting it, so it is set back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

/// The file the path names, its link followed; the path itself when it does not exist yet.
std::filesystem::path target(const std::string& path, bool& exists) {
    std::error_code error;
    exists = std::filesystem::exists(path, error);
    if (!exists)
        return std::filesystem::absolute(path, error);
    // Following a link means the resolved target is replaced, not the link, since the temporary
    // and the rename both use this path.
    return std::filesystem::canonical(path, error);
}

} // namespace

std::string writeFileAtomically(const std::string& path, const std::string& text) {
    bool exists = false;
    const std::filesystem::path file = target(path, exists);
    struct stat old {};
    if (exists && ::stat(file.c_str(), &old) != 0)
        return failure("read", path);
    // 07777 keeps the permission bits with setuid, setgid and sticky, and drops the file-type bits
    // of st_mode.
    const mode_t mode = exists ? (old.st_mode & 07777) : newFileMode();
    std::string temporary = file.string() + ".XXXXXX";
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0)
        return failure("make a temporary file beside", path);
    // The data must be on disk before the rename makes it the file; a failed close below also
    // counts as a failed write.
    bool written = writeAll(fd, text) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        errno = error;
        const std::string why = failure("write", temporary);
        ::unlink(temporary.c_str());
        return why;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const std::string why = failure("replace", path);
        ::unlink(temporary.c_str());
        return why;
    }
    return "";
}
