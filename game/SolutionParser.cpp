/*
 * Parses solutions one line at a time. line reads the first word and routes head lines to
 * headLine, which appends to m_Solutions, and throw lines to throwLine, which extends its last
 * entry. A new head line and finish both check, through closeSolution, that the previous solution
 * had exactly par throws. Every fault goes through fail, which records the message and the current
 * line and returns false, and line then reports that line as Damaged.
 */
#include "game/SolutionParser.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

/// Most figures a par may name, and longest wait of one throw (frames): far beyond any real
/// solution, so that a damaged number is caught before it makes a huge table or replay.
constexpr long s_MaxPar = 1000;
constexpr long s_MaxFrames = 100000;

/// A whole decimal token within [low, high], or false.
bool parseNumber(const std::string& token, long long low, long long high, long long& value) {
    // Requires a digit or '-' first, since strtoll would otherwise accept leading spaces or '+': "
    // 5" and "+5" fail.
    if (token.empty() || (token[0] != '-' && (token[0] < '0' || token[0] > '9')))
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(token.c_str(), &end, 10);
    // errno catches overflow, *end rejects trailing text such as "12x", and the bounds come last:
    // a par of "1001" fails against 1000.
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

} // namespace

bool SolutionParser::fail(const std::string& what) {
    m_Error = what;
    m_ErrorLine = m_LineNumber;
    return false;
}

std::string SolutionParser::nameOf(const LevelSolution& solution) const {
    return m_Head == Head::LevelLine ? "level " + std::to_string(solution.level)
                                     : std::string("the solution");
}

bool SolutionParser::field(std::istringstream& in, const char* key, long long low, long long high,
                           long long& value) {
    std::string name, number;
    const char* const lineName = m_Head == Head::LevelLine ? "level" : "solution";
    if (!(in >> name) || name != key)
        return fail(std::string("expected \"") + key + "\" in the " + lineName + " line");
    if (!(in >> number) || !parseNumber(number, low, high, value))
        return fail(std::string(key) + " must be a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high));
    return true;
}

bool SolutionParser::closeSolution() {
    if (m_Solutions.empty())
        return true;
    const LevelSolution& last = m_Solutions.back();
    // A solution with par 3 and only two throws read fails here.
    if (static_cast<int>(last.throws.size()) != last.par)
        return fail(nameOf(last) + " has par " + std::to_string(last.par) + " but " +
                    std::to_string(last.throws.size()) + " throws");
    return true;
}

bool SolutionParser::levelFields(std::istringstream& in, LevelSolution& solution) {
    long long level = 0, layout = 0;
    // The upper bound keeps level a valid index into m_Seen.
    if (!field(in, "level", 0, s_SolutionLevels - 1, level) ||
        !field(in, "layout", 0, s_SolutionLevels - 1, layout))
        return false;
    solution.level = static_cast<int>(level);
    solution.layout = static_cast<int>(layout);
    return true;
}

bool SolutionParser::headLine(std::istringstream& in, const std::string& note) {
    // A new head ends the previous solution, so that solution's throw count is checked first.
    if (!closeSolution())
        return false;
    LevelSolution solution;
    solution.level = -1;
    solution.layout = -1;
    if (m_Head == Head::LevelLine) {
        // Rewinds so that "level", the keyword line already read, is read again as the first
        // field's name.
        in.seekg(0);
        if (!levelFields(in, solution))
            return false;
    } else if (!m_Solutions.empty()) {
        return fail("a second solution line: a level file holds one solution");
    }
    long long seed = 0, par = 0;
    // The seed may span the full uint32 range, so the cast below loses no bits.
    if (!field(in, "seed", 0, UINT32_MAX, seed) || !field(in, "par", 1, s_MaxPar, par))
        return false;
    if (m_Head == Head::LevelLine) {
        // The layout must be the one layoutOfLevel gives, so a solution cannot be filed under the
        // wrong level.
        const int layout = layoutOfLevel(solution.level);
        if (solution.layout != layout)
            return fail("level " + std::to_string(solution.level) + " is built from layout " +
                        std::to_string(layout) + ", not " + std::to_string(solution.layout));
        if (m_Seen[solution.level])
            return fail("level " + std::to_string(solution.level) + " is given twice");
        m_Seen[solution.level] = true;
    }
    solution.seed = static_cast<std::uint32_t>(seed);
    solution.par = static_cast<int>(par);
    solution.note = note;
    m_Solutions.push_back(solution);
    return true;
}

bool SolutionParser::throwLine(std::istringstream& in) {
    if (m_Solutions.empty())
        return fail(m_Head == Head::LevelLine ? "a throw before any level line"
                                              : "a throw before the solution line");
    LevelSolution& solution = m_Solutions.back();
    // Extra throws are caught on the line that has them, not later in closeSolution.
    if (static_cast<int>(solution.throws.size()) == solution.par)
        return fail(nameOf(solution) + " has more throws than its par " + std::to_string(solution.par));
    std::string frames, x, y;
    long long values[3] = {0, 0, 0};
    // All three numbers must be present and in range; any bad value fails the line with the same
    // message.
    if (!(in >> frames >> x >> y) || !parseNumber(frames, 1, s_MaxFrames, values[0]) ||
        !parseNumber(x, 0, s_SolutionWidth - 1, values[1]) ||
        !parseNumber(y, 0, s_SolutionHeight - 1, values[2]))
        return fail("a throw is \"throw <frames 1 to " + std::to_string(s_MaxFrames) + "> <x 0 to " +
                    std::to_string(s_SolutionWidth - 1) + "> <y 0 to " +
                    std::to_string(s_SolutionHeight - 1) + ">\"");
    solution.throws.push_back(
        {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2])});
    return true;
}

SolutionParser::Line SolutionParser::line(int number, const std::string& text) {
    m_LineNumber = number;
    std::istringstream in(text);
    std::string keyword;
    if (!(in >> keyword)) {
        // A blank line drops any pending comment, so a note applies only when the comment sits
        // directly above the head.
        m_Comment.clear();
        return Line::Taken;
    }
    if (keyword[0] == '#') {
        // A comment right above a head line says how that solution was found.
        m_Comment = text.substr(text.find('#') + 1);
        m_Comment.erase(0, m_Comment.find_first_not_of(' '));
        return Line::Taken;
    }
    // Taken and cleared here, so any non-comment line, including a throw or foreign line, discards
    // the comment.
    const std::string note = m_Comment;
    m_Comment.clear();
    const char* const head = m_Head == Head::LevelLine ? "level" : "solution";
    bool ok = false;
    if (keyword == head)
        ok = headLine(in, note);
    else if (keyword == "throw")
        ok = throwLine(in);
    else
        return Line::Foreign;
    std::string rest;
    // A leftover token makes the line damaged, even when the fields before it were good.
    if (ok && in >> rest)
        ok = fail("unexpected \"" + rest + "\" at the end of the line");
    return ok ? Line::Taken : Line::Damaged;
}

bool SolutionParser::finish() {
    // Only the last solution is left to check; each earlier one was checked when the next head
    // arrived.
    return closeSolution();
}
