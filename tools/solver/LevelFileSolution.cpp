/*
 * Rewrites a level file's text so that it holds one given solution, and replaces the file on disk.
 * The text is split into lines and every solution and throw line is dropped. The new block goes
 * where the first solution line stood, or at the end. Lines are sorted by their first word as the
 * level reader sees it, so a commented-out solution line is kept as plain text.
 */
#include "tools/solver/LevelFileSolution.h"

#include "game/AtomicFile.h"


#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

namespace Solver {

namespace {

/// The first word of a line, before any "#" (as the level file reader sees it).
std::string firstWord(const std::string& line) {
    // Cutting at the first "#" means a line such as "# solution ..." yields no word and is kept as
    // an ordinary line.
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
    // The text after "#" and any blanks must begin with s_NoteStart; any other comment above a
    // solution line is kept.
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
    // A text ending in "\n" gives no empty last line, and an empty text gives no lines at all.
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

} // namespace

std::string LevelFileSolution::withSolution(const std::string& text, const LevelSolution& solution) {
    const std::vector<std::string> lines = linesOf(text);
    // Only the first line's ending decides: "a\r\nb\n" makes every new line end in "\r\n".
    const bool crlf = !lines.empty() && !lines[0].empty() && lines[0].back() == '\r';
    std::vector<std::string> kept;
    std::size_t at = std::string::npos;
    for (const std::string& line : lines) {
        const std::string word = firstWord(line);
        if (word != "solution" && word != "throw") {
            kept.push_back(line);
            continue;
        }
        // Throw lines are dropped wherever they stand, even before any solution line. Only the
        // first solution line fixes where the block goes, and only a note right above that line is
        // removed.
        if (word == "solution" && at == std::string::npos) {
            if (!kept.empty() && isOurNote(kept.back()))
                kept.pop_back();
            at = kept.size();
        }
    }
    std::vector<std::string> block = solutionLines(solution);
    if (at == std::string::npos) {
        // The blank separator is added only when the last kept line has text.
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
    // A level file is replaced, never made: a missing one means the player named the wrong file.
    std::error_code error;
    // canonical fails on a missing file or a dangling link and sets error, so no new file is ever
    // created.
    if (std::filesystem::canonical(path, error).empty() || error)
        return "cannot find " + path + ": " + error.message();
    return writeFileAtomically(path, text);
}

} // namespace Solver
