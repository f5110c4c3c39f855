/*
 * Keeps a level being edited as a list of builder calls and judges each change by writing the text
 * it would save and parsing it with LevelFile::parse. An edit builds a changed copy of the calls.
 * commit asks refusalIn for the first fault on a builder line, and only when there is none does it
 * push the old calls on the undo stack and take the copy. refresh must follow every change to
 * m_Calls: it recomputes the calls' content hash, which decides whether the kept solution still
 * belongs to them, then reparses the full text into m_Level.
 */
#include "game/LevelEditor.h"

#include "System/Assert.h"
#include "game/LevelLimits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

/// The name the editor's own texts are read under; faults name it, and it is cut off again.
const char* const s_Name = "level";

float snapped(float value) {
    // Rounds to the nearest multiple of s_Step: 1.3 / 0.5 = 2.6 rounds to 3, giving 1.5. -0.2
    // rounds to -0, which the next line turns into 0.
    const float grid = std::round(value / LevelEditor::s_Step) * LevelEditor::s_Step;
    // Never "-0" in a file.
    return grid == 0.0f ? 0.0f : grid;
}

} // namespace

// Values go out in the order LevelFile reads them back: a tower's crates first, a gate's width
// before its height.
std::string LevelEditor::lineOf(const BuilderCall& c) {
    using V = LevelEditor;
    switch (c.builder) {
    case BuilderCall::Tower:
        return "tower " + std::to_string(c.crates) + " " + V::valueText(c.x) + " " + V::valueText(c.y) + " " +
               V::valueText(c.height);
    case BuilderCall::Gate:
        return "gate " + V::valueText(c.x) + " " + V::valueText(c.y) + " " + V::valueText(c.width) + " " +
               V::valueText(c.height);
    case BuilderCall::Pillar:
        return "pillar " + V::valueText(c.x) + " " + V::valueText(c.y) + " " + V::valueText(c.height);
    }
    // Reached only for a builder value outside the three cases.
    return "";
}

namespace {

// The leading blank line sets the solution apart from the builders. A note becomes a comment line
// right above "solution", where the file reader passes comment lines to its solution parser.
std::string solutionText(const LevelSolution& solution) {
    std::string text = "\n";
    if (!solution.note.empty())
        text += "# " + solution.note + "\n";
    text += "solution seed " + std::to_string(solution.seed) + " par " + std::to_string(solution.par) + "\n";
    for (const SolutionThrow& t : solution.throws)
        text += "  throw " + std::to_string(t.frames) + " " + std::to_string(t.x) + " " +
                std::to_string(t.y) + "\n";
    return text;
}

/// Splits "<s_Name>:<line>: <what>" into its line and what is wrong.
void splitFault(const std::string& fault, int& line, std::string& what) {
    // The number starts right after "level:", so this splits only faults of texts parsed under
    // s_Name. "level:5: the title is empty" gives 5 and "the title is empty"; a fault without ": "
    // is kept whole.
    const std::size_t start = std::string(s_Name).size() + 1;
    const std::size_t colon = fault.find(": ", start);
    line = std::atoi(fault.c_str() + start);
    what = colon == std::string::npos ? fault : fault.substr(colon + 2);
}

bool isCommentOrBlank(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    return first == std::string::npos || line[first] == '#';
}

/// The comment and blank lines a text starts with, each ending "\n".
std::string leadingComments(const std::string& text) {
    std::istringstream lines(text);
    std::string line, kept;
    // Stops at the first line that is neither blank nor a comment, so comments further down are
    // not kept. A trailing "\r" is cut so kept lines end in a plain "\n".
    while (std::getline(lines, line) && isCommentOrBlank(line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        kept += line + "\n";
    }
    return kept;
}

// Counts newlines only, so a last line without one is not counted; textOf ends every line with
// one.
int lineCount(const std::string& text) {
    int lines = 0;
    for (const char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

} // namespace

LevelEditor::LevelEditor(const std::string& title) : m_Title(title) {
    // What a new builder starts as: level 1's towers, a low gate, a pillar of middle height.
    m_Patterns[BuilderCall::Tower] = {BuilderCall::Tower, 6, 0, 0, 0, 1, 0};
    m_Patterns[BuilderCall::Gate] = {BuilderCall::Gate, 0, 0, 0, 2, 2, 0};
    m_Patterns[BuilderCall::Pillar] = {BuilderCall::Pillar, 0, 0, 0, 0, 4, 0};
    // Parses the empty level at once, so m_Level and m_CallsHash hold values from the start.
    refresh();
}

LevelEditor LevelEditor::of(const LevelFile& file, const std::string& text) {
    QUARN_ASSERT(file.good());
    LevelEditor editor(file.title());
    editor.m_Comments = leadingComments(text);
    editor.m_Calls = file.calls();
    editor.refresh();
    // The file's hash is taken over the same calls, so solution() finds the hashes equal and
    // text() carries the solution. keepSolution refreshes again to put it in m_Level.
    if (file.solution() != nullptr)
        editor.keepSolution(*file.solution(), file.contentHash());
    return editor;
}

std::string LevelEditor::titleFor(const std::string& path) {
    std::string title;
    for (const char c : std::filesystem::path(path).stem().string())
        if (c >= ' ' && c <= '~' && c != '#')
            title += c == '_' ? ' ' : c;
    // Only printable ASCII without "#" is kept, and "_" becomes a space: "my_level#2.txt" gives
    // "my level2".
    title.erase(0, title.find_first_not_of(' '));
    if (title.size() > static_cast<std::size_t>(LevelLimits::s_MaxTitle))
        title.resize(static_cast<std::size_t>(LevelLimits::s_MaxTitle));
    // Trailing spaces are trimmed after the cut, since the cut can leave one at the end. An
    // all-space stem ends empty and takes s_DefaultTitle.
    title.erase(title.find_last_not_of(' ') + 1);
    return title.empty() ? s_DefaultTitle : title;
}

std::string LevelEditor::valueText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    // "%g" keeps six significant digits, enough for grid values such as 3.5. 1234.5678 would read
    // back as 1234.57, so such a value is written with "%.9g".
    if (std::strtof(text, nullptr) != value)
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

void LevelEditor::chooseBuilder(BuilderCall::Builder builder) {
    m_Builder = builder;
}

BuilderCall LevelEditor::placement(float x, float y) const {
    BuilderCall call = pattern();
    // A gate's x is its left leg, so half its width is taken off to centre it on the click: width
    // 2 clicked at x 3 gives x 2.
    const float half = call.builder == BuilderCall::Gate ? call.width / 2 : 0.0f;
    call.x = snapped(x - half);
    call.y = snapped(y);
    return call;
}

// Judged on a copy; the level is not changed.
std::string LevelEditor::refusalOf(const BuilderCall& call) const {
    std::vector<BuilderCall> calls = m_Calls;
    calls.push_back(call);
    return refusalIn(calls);
}

LevelEditor::Edit LevelEditor::place(const BuilderCall& call) {
    std::vector<BuilderCall> calls = m_Calls;
    calls.push_back(call);
    return commit(std::move(calls));
}

BuilderCall LevelEditor::movedTo(int index, float x, float y) const {
    BuilderCall call = m_Calls.at(static_cast<std::size_t>(index));
    const float half = call.builder == BuilderCall::Gate ? call.width / 2 : 0.0f;
    call.x = snapped(x - half);
    call.y = snapped(y);
    return call;
}

std::string LevelEditor::moveRefusal(int index, float x, float y) const {
    std::vector<BuilderCall> calls = m_Calls;
    calls.at(static_cast<std::size_t>(index)) = movedTo(index, x, y);
    return refusalIn(calls);
}

LevelEditor::Edit LevelEditor::move(int index, float x, float y) {
    std::vector<BuilderCall> calls = m_Calls;
    calls.at(static_cast<std::size_t>(index)) = movedTo(index, x, y);
    return commit(std::move(calls));
}

LevelEditor::Edit LevelEditor::remove(int index) {
    std::vector<BuilderCall> calls = m_Calls;
    (void)calls.at(static_cast<std::size_t>(index));
    // The at() above throws std::out_of_range for a bad index before erase runs.
    calls.erase(calls.begin() + index);
    return commit(std::move(calls));
}

LevelEditor::Edit LevelEditor::change(int index, Value value, int steps) {
    // Index -1 works on the pattern of the chosen builder, not on a placed one.
    BuilderCall call = index < 0 ? pattern() : m_Calls.at(static_cast<std::size_t>(index));
    // For a tower, Main moves the crate count by whole steps, not by s_Step. For a pillar, Main
    // and Height change the same height. Two steps on a gate's width 2 give 3.
    const float step = s_Step * static_cast<float>(steps);
    if (value == Value::Height)
        call.height += step;
    else if (call.builder == BuilderCall::Tower)
        call.crates += steps;
    else if (call.builder == BuilderCall::Gate)
        call.width += step;
    else
        call.height += step;
    if (index >= 0) {
        std::vector<BuilderCall> calls = m_Calls;
        calls[static_cast<std::size_t>(index)] = call;
        return commit(std::move(calls));
    }
    // The pattern alone, where its every value is judged: at the left edge a gate of any good
    // width still has its right leg inside.
    call.x = LevelLimits::s_MinX;
    // A pattern is judged as the only builder, so no other builder can stand in its way.
    call.y = LevelLimits::s_MinY;
    const std::string refusal = refusalIn({call});
    if (!refusal.empty())
        return {false, refusal};
    // Only a pattern the level file would take on its own is kept, so every placement starts from
    // good values. Pattern changes go on no undo stack.
    m_Patterns[call.builder] = call;
    return {true, ""};
}

bool LevelEditor::undo() {
    if (m_Undo.empty())
        return false;
    // Only the calls come back: the patterns, the title and the kept solution stay. solution()
    // shows that solution again if the restored calls hash to it.
    m_Calls = std::move(m_Undo.back());
    m_Undo.pop_back();
    refresh();
    return true;
}

void LevelEditor::centreOf(const BuilderCall& call, float& x, float& y) {
    x = call.builder == BuilderCall::Gate ? call.x + call.width / 2 : call.x;
    y = call.y;
}

std::string LevelEditor::text() const {
    return textOf(m_Calls, true);
}

std::string LevelEditor::levelRefusal() const {
    if (m_Level.good())
        return "";
    int line = 0;
    std::string what;
    // Faults are sorted by line, so this is the earliest one. m_Level is parsed with the solution,
    // so a fault of the solution can be the one reported.
    splitFault(m_Level.faults().front(), line, what);
    return what;
}

void LevelEditor::keepSolution(const LevelSolution& solution, std::uint64_t hash) {
    m_Solution = solution;
    m_SolutionHash = hash;
    m_HasSolution = true;
    refresh();
}

// Any edit that changes the calls' normalised text hides the kept solution, and undoing back to
// those calls shows it again.
const LevelSolution* LevelEditor::solution() const {
    return m_HasSolution && m_CallsHash == m_SolutionHash ? &m_Solution : nullptr;
}

std::string LevelEditor::textOf(const std::vector<BuilderCall>& calls, bool withSolution) const {
    std::string text = m_Comments + "title " + m_Title + "\n";
    for (const BuilderCall& call : calls)
        text += lineOf(call) + "\n";
    if (withSolution) {
        const LevelSolution* known = solution();
        if (known != nullptr)
            text += solutionText(*known);
    }
    return text;
}

std::string LevelEditor::refusalIn(const std::vector<BuilderCall>& calls) const {
    // A comment line after the builders takes the faults of the level as a whole (nothing to
    // knock down), which an edit on the way to a good level may have for a while.
    const std::string text = textOf(calls, false);
    const int firstCall = lineCount(m_Comments) + 2;
    // The text without a solution ends with the newline after the last builder, so the line count
    // is the last builder's line.
    const int lastCall = lineCount(text);
    // The added "#" line is line lastCall + 1, where the whole-level faults land, so the check
    // below skips them.
    const LevelFile judged = LevelFile::parse(s_Name, text + "#\n");
    for (const std::string& fault : judged.faults()) {
        int line = 0;
        std::string what;
        splitFault(fault, line, what);
        // Faults on the comment or title lines, and those of the level as a whole, are not the
        // edit's doing.
        if (line < firstCall || line > lastCall)
            continue;
        // "... inside the gate of line 4": the builder is named by where it stands instead.
        const std::size_t of = what.find(" of line ");
        if (of != std::string::npos) {
            const int other = std::atoi(what.c_str() + of + 9) - firstCall;
            if (other >= 0 && other < static_cast<int>(calls.size())) {
                float x = 0, y = 0;
                centreOf(calls[static_cast<std::size_t>(other)], x, y);
                what = what.substr(0, of) + " at " + valueText(x) + ", " + valueText(y);
            }
        }
        // Only the first fault on a builder line is told.
        return what;
    }
    return "";
}

// Takes the candidate by value so it can be moved in; on a refusal the calls, the undo stack and
// m_Level stay as they were.
LevelEditor::Edit LevelEditor::commit(std::vector<BuilderCall> calls) {
    const std::string refusal = refusalIn(calls);
    if (!refusal.empty())
        return {false, refusal};
    m_Undo.push_back(std::move(m_Calls));
    // Once more than s_UndoDepth edits are kept, the oldest is dropped from the front.
    if (m_Undo.size() > s_UndoDepth)
        m_Undo.erase(m_Undo.begin());
    m_Calls = std::move(calls);
    refresh();
    return {true, ""};
}

void LevelEditor::refresh() {
    // The hash first: it decides whether text() holds the solution.
    m_CallsHash = LevelFile::parse(s_Name, textOf(m_Calls, false)).contentHash();
    // text() calls solution(), which reads m_CallsHash, so this must follow the line above.
    m_Level = LevelFile::parse(s_Name, text());
}
