/*
 * Reads a level file line by line into builder calls, a title and an optional solution, collecting
 * every fault with its line instead of stopping at the first. parse feeds each line to readLine.
 * Solution, throw and comment lines go to the member SolutionParser, the title to titleLine, and
 * tower, gate and pillar lines to builderLine. finish adds the parser's and the layout check's
 * faults, sorts everything by line and renders it as "NAME:LINE: what". The content hash covers a
 * canonical rewrite of the calls only.
 */
#include "game/LevelFile.h"

#include "game/LevelLayoutCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

/// The words of a line up to a "#", which starts a comment.
std::vector<std::string> wordsOf(const std::string& text) {
    // Everything from the first "#" on is dropped, even a "#" inside a word.
    std::istringstream in(text.substr(0, text.find('#')));
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

/// A decimal number as people write them: an optional sign, digits and at most one point
/// ("2", "-1.5", ".25"); no exponents, no "nan" or "inf", nothing after it.
bool isDecimal(const std::string& token) {
    // token[0] needs a non-empty token; words from wordsOf have at least one character. "-" or "."
    // fails for lack of digits, and "1.2.3" fails at the second point.
    std::size_t i = token[0] == '-' || token[0] == '+' ? 1 : 0;
    bool digits = false, point = false;
    for (; i < token.size(); ++i) {
        if (token[i] >= '0' && token[i] <= '9')
            digits = true;
        else if (token[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

bool isWhole(const std::string& token) {
    // No sign is allowed, and at most nine digits, so any number taken fits an int.
    return token.find_first_not_of("0123456789") == std::string::npos && token.size() <= 9;
}

/// "<low> to <high>", each as short as it reads.
std::string range(float low, float high) {
    char text[64];
    std::snprintf(text, sizeof text, "%g to %g", static_cast<double>(low), static_cast<double>(high));
    return text;
}

/// The value as a message shows it.
std::string shown(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

/// The value written the one way it reads back to the same float.
std::string canonical(float value) {
    char text[32];
    // Nine significant digits read back to the same float for every float, so equal values always
    // write alike.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

/// What a builder takes: its name, and its values' names in the order they are written.
struct BuilderForm {
    const char* keyword;
    BuilderCall::Builder builder;
    std::vector<const char*> values;
};

// formOf indexes this array by the builder, so the entries must stay in the order of BuilderCall's
// builders.
const BuilderForm s_Forms[] = {
    {"tower", BuilderCall::Tower, {"n", "x", "y", "h"}},
    {"gate", BuilderCall::Gate, {"x", "y", "w", "h"}},
    {"pillar", BuilderCall::Pillar, {"x", "y", "h"}},
};

const BuilderForm& formOf(BuilderCall::Builder builder) {
    return s_Forms[builder];
}

/// The range a named value of a builder may take.
void limitsOf(BuilderCall::Builder builder, const std::string& value, float& low, float& high) {
    // Any name other than x, y, w and n is a height, whose upper limit depends on the builder.
    if (value == "x") {
        low = LevelLimits::s_MinX;
        high = LevelLimits::s_MaxX;
    } else if (value == "y") {
        low = LevelLimits::s_MinY;
        high = LevelLimits::s_MaxY;
    } else if (value == "w") {
        low = LevelLimits::s_MinWidth;
        high = LevelLimits::s_MaxWidth;
    } else if (value == "n") {
        low = 0;
        high = LevelLimits::s_MaxCrates;
    } else {
        low = LevelLimits::s_MinHeight;
        high = builder == BuilderCall::Tower  ? LevelLimits::s_MaxPost
               : builder == BuilderCall::Gate ? LevelLimits::s_MaxLegs
                                              : LevelLimits::s_MaxPillar;
    }
}

/// Reads one value; an empty text when it is good, else what is wrong with it.
std::string readValue(BuilderCall::Builder builder, const char* name, const std::string& token,
                      float& value) {
    float low = 0, high = 0;
    limitsOf(builder, name, low, high);
    const bool whole = std::strcmp(name, "n") == 0;
    // The form is checked before the range. A crate count of "2.5" fails here and the token is
    // quoted; "h 99" reads but fails the range below.
    if (whole ? !isWhole(token) : !isDecimal(token))
        return std::string(name) + " must be " + (whole ? "a whole number from " : "a number from ") +
               range(low, high) + ", not \"" + token + "\"";
    value = std::strtof(token.c_str(), nullptr);
    if (value < low || value > high)
        return std::string(name) + " must be " + (whole ? "a whole number from " : "a number from ") +
               range(low, high) + ", not " + token;
    return "";
}

bool printable(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

} // namespace

LevelFile LevelFile::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        LevelFile missing;
        missing.m_Name = path;
        missing.m_Missing = true;
        // No line number is given, since no line was read.
        missing.m_Faults.push_back(path + ": cannot open the level file (" + std::strerror(errno) + ")");
        return missing;
    }
    // One byte past the limit tells a file that is too large, without reading all of it.
    std::string text(static_cast<std::size_t>(LevelLimits::s_MaxFileBytes) + 1, '\0');
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    // A file of exactly s_MaxFileBytes is still taken; in.bad() means the read itself failed.
    if (in.bad() || static_cast<long>(text.size()) > LevelLimits::s_MaxFileBytes) {
        LevelFile bad;
        bad.m_Name = path;
        bad.m_Faults.push_back(path + ":1: " +
                               (in.bad() ? std::string("cannot be read to the end")
                                         : "larger than a level file can be (" +
                                               std::to_string(LevelLimits::s_MaxFileBytes) + " bytes)"));
        return bad;
    }
    return parse(path, text);
}

LevelFile LevelFile::parse(const std::string& name, const std::string& text) {
    LevelFile level;
    level.m_Name = name;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // A trailing "\r" is cut, so files with CRLF line ends read as with LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        level.readLine(++number, line);
    }
    level.finish(std::max(number, 1));
    return level;
}

void LevelFile::fault(int line, const std::string& what) {
    m_LineFaults.emplace_back(line, what);
}

// Marks that a builder was dropped or not understood; finish passes this on to the layout check.
void LevelFile::builderFault(const std::string& what) {
    m_BuildersLeftOut = true;
    fault(m_Line, what);
}

void LevelFile::readLine(int number, const std::string& text) {
    m_Line = number;
    const std::vector<std::string> words = wordsOf(text);
    // Solution and throw lines are taken before the comment handling below.
    if (!words.empty() && (words[0] == "solution" || words[0] == "throw")) {
        solutionLine(text);
        return;
    }
    // A comment may say how the solution below it was found; any other line ends what it says.
    if (!m_SolutionDamaged)
        m_Parser.line(number, words.empty() ? text : std::string());
    if (words.empty())
        return;
    if (words[0] == "title") {
        titleLine(text);
        return;
    }
    for (const BuilderForm& form : s_Forms)
        if (words[0] == form.keyword) {
            builderLine(form.builder, words);
            return;
        }
    // An unknown keyword also counts as a left-out builder.
    m_BuildersLeftOut = true;
    fault(number, "unknown line \"" + words[0] +
                      "\" (expected tower, gate, pillar, title, solution, throw or a # comment)");
}

void LevelFile::solutionLine(const std::string& text) {
    // The solution's reader stops at its first fault: the lines after it are not judged.
    if (m_SolutionDamaged)
        return;
    // The parser sees the line without its comment. After its first fault, solutionLine and
    // readLine pass it nothing more.
    if (m_Parser.line(m_Line, text.substr(0, text.find('#'))) == SolutionParser::Line::Damaged) {
        m_SolutionDamaged = true;
        // The fault goes on the line the parser names.
        fault(m_Parser.errorLine(), m_Parser.error());
    }
}

void LevelFile::titleLine(const std::string& text) {
    std::string title = text.substr(0, text.find('#'));
    // The first word is "title", so the first "title" found is the keyword itself.
    title.erase(0, title.find("title") + 5);
    title.erase(0, title.find_first_not_of(" \t"));
    title.erase(title.find_last_not_of(" \t") + 1);
    // m_TitleLine is set before the title is judged, so a faulty first title still makes a later
    // one "a second title".
    if (m_TitleLine != 0) {
        fault(m_Line, "a second title (the first is on line " + std::to_string(m_TitleLine) + ")");
        return;
    }
    m_TitleLine = m_Line;
    if (title.empty())
        fault(m_Line, "the title is empty");
    else if (!printable(title))
        fault(m_Line, "the title may hold only plain letters, digits, spaces and punctuation (ASCII)");
    else if (static_cast<int>(title.size()) > LevelLimits::s_MaxTitle)
        fault(m_Line, "the title is longer than " + std::to_string(LevelLimits::s_MaxTitle) + " characters");
    else
        m_Title = title;
}

void LevelFile::builderLine(BuilderCall::Builder builder, const std::vector<std::string>& words) {
    const BuilderForm& form = formOf(builder);
    const std::size_t given = words.size() - 1;
    // "pillar 1 2" gives "pillar takes 3 values (x y h), this line has 2".
    if (given != form.values.size()) {
        std::string names;
        for (const char* value : form.values)
            names += std::string(names.empty() ? "" : " ") + value;
        builderFault(std::string(form.keyword) + " takes " + std::to_string(form.values.size()) +
                     " values (" + names + "), this line has " + std::to_string(given));
        return;
    }
    float values[4] = {0, 0, 0, 0};
    bool good = true;
    // Every value is read even after a bad one, so a line with several faults reports them all.
    for (std::size_t i = 0; i < given; ++i) {
        const std::string what = readValue(builder, form.values[i], words[i + 1], values[i]);
        if (!what.empty()) {
            builderFault(what);
            good = false;
        }
    }
    if (!good)
        return;
    BuilderCall call;
    call.builder = builder;
    call.line = m_Line;
    switch (builder) {
    case BuilderCall::Tower:
        // For "tower 6 0 0 1" the highest top is 1 + 0.35 + 6 / 2 = 4.35, checked against
        // s_MaxTop.
        call = {builder, static_cast<int>(values[0]), values[1], values[2], 0, values[3], m_Line};
        // Where the highest crate's top starts: 0.35 above the post for the first crate.
        if (call.height + 0.35f + 0.5f * static_cast<float>(call.crates) > LevelLimits::s_MaxTop) {
            builderFault("the tower's top (h + 0.35 + n / 2) would be at " +
                         shown(call.height + 0.35f + 0.5f * static_cast<float>(call.crates)) +
                         ", higher than " + shown(LevelLimits::s_MaxTop));
            return;
        }
        break;
    case BuilderCall::Gate:
        call = {builder, 0, values[0], values[1], values[2], values[3], m_Line};
        // x alone was range-checked above; this also keeps the right leg inside, so a gate of
        // width 2 at x = s_MaxX - 1 is refused.
        if (call.x + call.width > LevelLimits::s_MaxX) {
            builderFault("the gate's right leg (x + w) must stand at x " +
                         range(LevelLimits::s_MinX, LevelLimits::s_MaxX) + ", not " +
                         shown(call.x + call.width));
            return;
        }
        break;
    case BuilderCall::Pillar:
        call = {builder, 0, values[0], values[1], 0, values[2], m_Line};
        break;
    }
    m_Calls.push_back(call);
}

void LevelFile::finish(int lines) {
    // Reports a solution left unfinished at the end, unless an earlier fault already stopped the
    // parser.
    if (!m_SolutionDamaged && !m_Parser.finish())
        fault(m_Parser.errorLine(), m_Parser.error());
    // The "no title" fault goes on the last line.
    if (m_TitleLine == 0)
        fault(lines, "no title line (\"title <the level's name>\")");
    // The layout is judged only on calls that are good in themselves.
    for (const LayoutFault& f : LevelLayoutCheck::faults(m_Calls, lines, !m_BuildersLeftOut))
        m_LineFaults.push_back(f);
    // The sort is stable, so faults on one line keep the order in which they were found.
    std::stable_sort(m_LineFaults.begin(), m_LineFaults.end(),
                     [](const LayoutFault& a, const LayoutFault& b) { return a.first < b.first; });
    for (const LayoutFault& f : m_LineFaults)
        m_Faults.push_back(m_Name + ":" + std::to_string(f.first) + ": " + f.second);
}

const LevelSolution* LevelFile::solution() const {
    // Only the first solution is returned, and none for a file with any fault.
    if (!good() || m_Parser.solutions().empty())
        return nullptr;
    return &m_Parser.solutions().front();
}

int LevelFile::boxCount() const {
    int boxes = 0;
    for (const BuilderCall& call : m_Calls)
        boxes += boxesOf(call);
    return boxes;
}

// Comments, title, solution and the way numbers are written leave no trace: "2", "2.0" and "+2"
// all come out as "2".
std::string LevelFile::normalisedCalls() const {
    std::string text;
    for (const BuilderCall& c : m_Calls) {
        text += formOf(c.builder).keyword;
        if (c.builder == BuilderCall::Tower)
            text += " " + std::to_string(c.crates);
        text += " " + canonical(c.x) + " " + canonical(c.y);
        if (c.builder == BuilderCall::Gate)
            text += " " + canonical(c.width);
        text += " " + canonical(c.height) + "\n";
    }
    return text;
}

std::uint64_t LevelFile::contentHash() const {
    // Each byte is folded in with an xor and a multiply over the normalised text. Files that
    // differ only in comments or number spelling hash alike, and the order of the calls is part of
    // what is hashed.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : normalisedCalls()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}
