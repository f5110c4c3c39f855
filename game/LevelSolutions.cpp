/*
 * Turns a solutions file into LevelSolution records and back. readLevelSolutions feeds each line
 * to a SolutionParser in level-line mode and stops at the first damaged or unrecognised line.
 * After the loop it checks, in this order, for a read failure, the parser's own end check and an
 * empty result. formatLevelSolutions writes the header as comment lines, then each level's note,
 * level line and indented throws.
 */
#include "game/LevelSolutions.h"

#include "game/SolutionParser.h"

#include <fstream>
#include <sstream>

// Steps back one layout and wraps: with 11 levels, level 1 gives 0, level 5 gives 4 and level 0
// gives 10.
int layoutOfLevel(int level) {
    return (level + s_SolutionLevels - 1) % s_SolutionLevels;
}

SolutionsRead readLevelSolutions(const std::string& path) {
    SolutionsRead result;
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened keeps the default Missing outcome and no error text.
    if (!in.is_open())
        return result;
    SolutionParser parser(SolutionParser::Head::LevelLine);
    std::string text;
    std::string error;
    int number = 0;
    while (error.empty() && std::getline(in, text)) {
        // Dropping a trailing carriage return lets files with Windows line endings parse like the
        // rest.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const SolutionParser::Line line = parser.line(++number, text);
        if (line == SolutionParser::Line::Damaged) {
            // The parser's own error line is reported, which need not be the line just read.
            error = path + " line " + std::to_string(parser.errorLine()) + ": " + parser.error();
        } else if (line == SolutionParser::Line::Foreign) {
            std::istringstream words(text);
            std::string keyword;
            words >> keyword;
            error = path + " line " + std::to_string(number) + ": unknown line \"" + keyword +
                    "\" (expected level, throw or a # comment)";
        }
    }
    if (error.empty() && in.bad())
        error = path + ": cannot be read to the end";
    else if (error.empty() && !parser.finish())
        error = path + " line " + std::to_string(parser.errorLine()) + ": " + parser.error();
    else if (error.empty() && parser.solutions().empty())
        error = path + ": no level line in the file";
    if (!error.empty()) {
        result.outcome = SolutionsRead::Damaged;
        result.error = error;
        return result;
    }
    result.outcome = SolutionsRead::Read;
    result.levels = std::move(parser.solutions());
    return result;
}

std::string formatLevelSolutions(const std::string& header, const std::vector<LevelSolution>& levels) {
    std::ostringstream out;
    std::istringstream lines(header);
    std::string line;
    // An empty header line becomes a bare "#" rather than "# ".
    while (std::getline(lines, line))
        out << (line.empty() ? "#" : "# " + line) << '\n';
    for (const LevelSolution& level : levels) {
        out << '\n';
        if (!level.note.empty())
            out << "# " << level.note << '\n';
        out << "level " << level.level << " layout " << level.layout << " seed " << level.seed << " par "
            << level.par << '\n';
        for (const SolutionThrow& t : level.throws)
            out << "  throw " << t.frames << ' ' << t.x << ' ' << t.y << '\n';
    }
    return out.str();
}
