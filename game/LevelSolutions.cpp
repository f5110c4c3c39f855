#include "game/LevelSolutions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

/// Most figures a par may name, and longest wait of one throw (frames): far beyond any real
/// solution, so that a damaged number is caught before it makes a huge table or replay.
constexpr long s_MaxPar = 1000;
constexpr long s_MaxFrames = 100000;

/// A whole decimal token within [low, high], or false.
bool parseNumber(const std::string& token, long long low, long long high, long long& value) {
    if (token.empty() || (token[0] != '-' && (token[0] < '0' || token[0] > '9')))
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(token.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

class Parser {
public:
    explicit Parser(std::string path) : m_Path(std::move(path)) {}

    /// Takes one line; false (with the error set) when it is damaged.
    bool line(const std::string& text);
    /// Checks what the last level line promised; false when throws are missing.
    bool finish();

    std::vector<LevelSolution>& levels() { return m_Levels; }
    const std::string& error() const { return m_Error; }

private:
    bool fail(const std::string& what);
    bool field(std::istringstream& in, const char* key, long long low, long long high, long long& value);
    bool levelLine(std::istringstream& in, const std::string& note);
    bool throwLine(std::istringstream& in);
    bool closeLevel();

    std::string m_Path;
    std::string m_Error;
    std::string m_Comment; ///< of the comment line just read, else empty
    int m_LineNumber = 0;
    std::vector<LevelSolution> m_Levels;
    bool m_Seen[s_SolutionLevels] = {};
};

bool Parser::fail(const std::string& what) {
    m_Error = m_Path + " line " + std::to_string(m_LineNumber) + ": " + what;
    return false;
}

bool Parser::field(std::istringstream& in, const char* key, long long low, long long high, long long& value) {
    std::string name, number;
    if (!(in >> name) || name != key)
        return fail(std::string("expected \"") + key + "\" in the level line");
    if (!(in >> number) || !parseNumber(number, low, high, value))
        return fail(std::string(key) + " must be a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high));
    return true;
}

bool Parser::closeLevel() {
    if (m_Levels.empty())
        return true;
    const LevelSolution& last = m_Levels.back();
    if (static_cast<int>(last.throws.size()) != last.par)
        return fail("level " + std::to_string(last.level) + " has par " + std::to_string(last.par) + " but " +
                    std::to_string(last.throws.size()) + " throws");
    return true;
}

bool Parser::levelLine(std::istringstream& in, const std::string& note) {
    if (!closeLevel())
        return false;
    long long level = 0, layout = 0, seed = 0, par = 0;
    if (!field(in, "level", 0, s_SolutionLevels - 1, level) ||
        !field(in, "layout", 0, s_SolutionLevels - 1, layout) || !field(in, "seed", 0, UINT32_MAX, seed) ||
        !field(in, "par", 1, s_MaxPar, par))
        return false;
    if (layout != layoutOfLevel(static_cast<int>(level)))
        return fail("level " + std::to_string(level) + " is built from layout " +
                    std::to_string(layoutOfLevel(static_cast<int>(level))) + ", not " +
                    std::to_string(layout));
    if (m_Seen[level])
        return fail("level " + std::to_string(level) + " is given twice");
    m_Seen[level] = true;
    LevelSolution solution;
    solution.level = static_cast<int>(level);
    solution.layout = static_cast<int>(layout);
    solution.seed = static_cast<std::uint32_t>(seed);
    solution.par = static_cast<int>(par);
    solution.note = note;
    m_Levels.push_back(solution);
    return true;
}

bool Parser::throwLine(std::istringstream& in) {
    if (m_Levels.empty())
        return fail("a throw before any level line");
    LevelSolution& level = m_Levels.back();
    if (static_cast<int>(level.throws.size()) == level.par)
        return fail("level " + std::to_string(level.level) + " has more throws than its par " +
                    std::to_string(level.par));
    std::string frames, x, y;
    long long values[3] = {0, 0, 0};
    if (!(in >> frames >> x >> y) || !parseNumber(frames, 1, s_MaxFrames, values[0]) ||
        !parseNumber(x, 0, s_SolutionWidth - 1, values[1]) ||
        !parseNumber(y, 0, s_SolutionHeight - 1, values[2]))
        return fail("a throw is \"throw <frames 1 to " + std::to_string(s_MaxFrames) + "> <x 0 to " +
                    std::to_string(s_SolutionWidth - 1) + "> <y 0 to " +
                    std::to_string(s_SolutionHeight - 1) + ">\"");
    level.throws.push_back(
        {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2])});
    return true;
}

bool Parser::line(const std::string& text) {
    ++m_LineNumber;
    std::istringstream in(text);
    std::string keyword;
    if (!(in >> keyword)) {
        m_Comment.clear();
        return true;
    }
    if (keyword[0] == '#') {
        // A comment right above a level line says how that level was found.
        m_Comment = text.substr(text.find('#') + 1);
        m_Comment.erase(0, m_Comment.find_first_not_of(' '));
        return true;
    }
    const std::string note = m_Comment;
    m_Comment.clear();
    bool ok = false;
    if (keyword == "level") {
        in.seekg(0);
        ok = levelLine(in, note);
    } else if (keyword == "throw") {
        ok = throwLine(in);
    } else {
        return fail("unknown line \"" + keyword + "\" (expected level, throw or a # comment)");
    }
    std::string rest;
    if (ok && in >> rest)
        return fail("unexpected \"" + rest + "\" at the end of the line");
    return ok;
}

bool Parser::finish() {
    if (!closeLevel())
        return false;
    if (m_Levels.empty()) {
        m_Error = m_Path + ": no level line in the file";
        return false;
    }
    return true;
}

} // namespace

int layoutOfLevel(int level) {
    return (level + s_SolutionLevels - 1) % s_SolutionLevels;
}

SolutionsRead readLevelSolutions(const std::string& path) {
    SolutionsRead result;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return result;
    Parser parser(path);
    std::string text;
    bool ok = true;
    while (ok && std::getline(in, text)) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        ok = parser.line(text);
    }
    if (ok && in.bad()) {
        result.outcome = SolutionsRead::Damaged;
        result.error = path + ": cannot be read to the end";
        return result;
    }
    if (!ok || !parser.finish()) {
        result.outcome = SolutionsRead::Damaged;
        result.error = parser.error();
        return result;
    }
    result.outcome = SolutionsRead::Read;
    result.levels = std::move(parser.levels());
    return result;
}

std::string formatLevelSolutions(const std::string& header, const std::vector<LevelSolution>& levels) {
    std::ostringstream out;
    std::istringstream lines(header);
    std::string line;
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
