#pragma once

#include "game/LevelSolutions.h"

#include <sstream>
#include <string>
#include <vector>

/// Reads level solutions line by line, as the solutions file (pars.txt) and the level files
/// hold them: a head line with the seed and the par, then exactly par throw lines. Comment and
/// blank lines are its own too; a comment right above a head line is that solution's note.
/// Stops at the first damaged line, whose number and fault it keeps.
class SolutionParser {
public:
    /// How a solution is headed: in the solutions file by the level it wins and the layout that
    /// level is built from ("level <n> layout <l> seed <s> par <p>"); in a level file, which is
    /// the level, by "solution seed <s> par <p>", once.
    enum class Head { LevelLine, SolutionLine };

    /// What one line was.
    enum class Line {
        Taken,   ///< a head, throw, comment or blank line, read
        Foreign, ///< not a line of solutions (its first word is another): left to the caller
        Damaged  ///< a line of solutions that is wrong; see errorLine and error
    };

    explicit SolutionParser(Head head) : m_Head(head) {}

    /// Reads line `number` of the file (without its line end).
    Line line(int number, const std::string& text);
    /// Checks that the last solution got all its throws; false (with the error set, naming the
    /// last line read) when some are missing.
    bool finish();

    /// The solutions read so far (in a level file, at most one; its level and layout are -1).
    std::vector<LevelSolution>& solutions() { return m_Solutions; }
    const std::vector<LevelSolution>& solutions() const { return m_Solutions; }
    /// The line the error is on.
    int errorLine() const { return m_ErrorLine; }
    /// What is wrong, empty while nothing is.
    const std::string& error() const { return m_Error; }

private:
    bool fail(const std::string& what);
    bool field(std::istringstream& in, const char* key, long long low, long long high, long long& value);
    bool headLine(std::istringstream& in, const std::string& note);
    bool levelFields(std::istringstream& in, LevelSolution& solution);
    bool throwLine(std::istringstream& in);
    bool closeSolution();
    std::string nameOf(const LevelSolution& solution) const;

    Head m_Head;
    std::string m_Error;
    std::string m_Comment; ///< of the comment line just read, else empty
    int m_LineNumber = 0;
    int m_ErrorLine = 0;
    std::vector<LevelSolution> m_Solutions;
    bool m_Seen[s_SolutionLevels] = {};
};
