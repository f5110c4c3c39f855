#pragma once

#include "game/LevelSolutions.h"

#include <string>

namespace Solver {

/// A level file's par and winning throws, written into the file's own text: the "solution" and
/// "throw" lines the level file reader reads, every other line kept byte for byte.
class LevelFileSolution {
public:
    /// What a note written by this solver above the solution line begins with.
    static constexpr const char* s_NoteStart = "found by tumblewreck-solve";

    /// `text` with `solution` in it, in place of the solution it held (its solution and throw
    /// lines, and the note above them when this solver wrote it), else at the end after a blank
    /// line; solution.note, when given, goes above the solution line as a comment. Lines end
    /// as the file's first line ends ("\n" or "\r\n"), and the text ends with a line end.
    static std::string withSolution(const std::string& text, const LevelSolution& solution);

    /// Replaces the file at path (through a symbolic link, its target) with text, atomically:
    /// a temporary file beside it, written, flushed to disk and given the old file's
    /// permissions, is renamed over it. Returns "" when done, else why not; the file is then as
    /// it was and no temporary file is left.
    static std::string write(const std::string& path, const std::string& text);
};

} // namespace Solver
