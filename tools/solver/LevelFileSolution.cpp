#include "tools/solver/LevelFileSolution.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

namespace Solver {

namespace {

/// The first word of a line, before any "#" (as the level file reader sees it).
std::string firstWord(const std::string& line) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::string word;
    in >> word;
    return word;
}

/// Whether line is a comment this solver wrote above a solution.
bool isOurNote(const std::string& line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] != '#')
        return false;
    const std::size_t text = line.find_first_not_of(" \t", start + 1);
    return text != std::string::npos && line.compare(text, std::strlen(LevelFileSolution::s_NoteStart),
                                                     LevelFileSolution::s_NoteStart) == 0;
}

bool isBlank(const std::string& line) {
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

/// The lines of text without their "\n" (a "\r" before it stays with the line).
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> solutionLines(const LevelSolution& solution) {
    std::vector<std::string> lines;
    if (!solution.note.empty())
        lines.push_back("# " + solution.note);
    lines.push_back("solution seed " + std::to_string(solution.seed) + " par " +
                    std::to_string(solution.par));
    for (const SolutionThrow& t : solution.throws)
        lines.push_back("  throw " + std::to_string(t.frames) + " " + std::to_string(t.x) + " " +
                        std::to_string(t.y));
    return lines;
}

std::string failure(const char* what, const std::string& path) {
    return std::string("cannot ") + what + " " + path + ": " + std::strerror(errno);
}

/// Writes all of text to the open file fd; false when it cannot.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string LevelFileSolution::withSolution(const std::string& text, const LevelSolution& solution) {
    const std::vector<std::string> lines = linesOf(text);
    const bool crlf = !lines.empty() && !lines[0].empty() && lines[0].back() == '\r';
    std::vector<std::string> kept;
    std::size_t at = std::string::npos;
    for (const std::string& line : lines) {
        const std::string word = firstWord(line);
        if (word != "solution" && word != "throw") {
            kept.push_back(line);
            continue;
        }
        if (word == "solution" && at == std::string::npos) {
            if (!kept.empty() && isOurNote(kept.back()))
                kept.pop_back();
            at = kept.size();
        }
    }
    std::vector<std::string> block = solutionLines(solution);
    if (at == std::string::npos) {
        if (!kept.empty() && !isBlank(kept.back()))
            block.insert(block.begin(), "");
        at = kept.size();
    }
    if (crlf)
        for (std::string& line : block)
            line += '\r';
    kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at), block.begin(), block.end());
    std::string out;
    for (const std::string& line : kept)
        out += line + '\n';
    return out;
}

std::string LevelFileSolution::write(const std::string& path, const std::string& text) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error)
        return "cannot find " + path + ": " + error.message();
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0)
        return failure("read", path);
    std::string temporary = target.string() + ".XXXXXX";
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0)
        return failure("make a temporary file beside", path);
    const bool written = writeAll(fd, text) && ::fchmod(fd, old.st_mode & 07777) == 0 && ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        errno = written ? errno : writeError;
        const std::string why = failure("write", temporary);
        ::unlink(temporary.c_str());
        return why;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::string why = failure("replace", path);
        ::unlink(temporary.c_str());
        return why;
    }
    return "";
}

} // namespace Solver
