#pragma once

#include "game/LevelLimits.h"
#include "game/LevelSolutions.h"
#include "game/SolutionParser.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A level as a level file describes it: a title, the builder calls that put up its boxes, in
// order, and optionally its par with the throws that win it. The format (see
// game/levels/README.md):
//
//   # comment lines and blank lines are skipped; "#" also ends any other line
//   title <the level's name>
//   tower <n> <x> <y> <h>        n crates on a post of height h at (x, y)
//   gate <x> <y> <w> <h>         two legs of height h at x and x + w, a beam across them
//   pillar <x> <y> <h>           one pillar of height h
//   solution seed <seed> par <figures>
//     throw <frames> <x> <y>     (exactly <figures> of them, as in the solutions file)

/// One builder call of a level file, with the line it was written on.
struct BuilderCall {
    enum Builder { Tower, Gate, Pillar };
    Builder builder = Tower;
    int crates = 0; ///< a tower's n
    float x = 0;    ///< where it stands (a gate: its left leg)
    float y = 0;
    float width = 0;  ///< a gate's w
    float height = 0; ///< h
    int line = 0;
};

/// What a level file holds, and every fault found in it.
class LevelFile {
public:
    /// Reads the file at path. Never throws: a file that cannot be read, or is larger than
    /// LevelLimits::s_MaxFileBytes, is a fault like any other.
    static LevelFile read(const std::string& path);
    /// Reads `text` as the content of a file named `name` (which every fault names).
    static LevelFile parse(const std::string& name, const std::string& text);

    /// Whether the file is a playable level: no fault at all.
    bool good() const { return m_Faults.empty(); }
    /// Whether the file could not be opened at all.
    bool missing() const { return m_Missing; }
    /// Every fault, in the order of the lines, each "<name>:<line>: <what is wrong>".
    const std::vector<std::string>& faults() const { return m_Faults; }
    /// The name the faults give the file.
    const std::string& name() const { return m_Name; }
    /// The level's title.
    const std::string& title() const { return m_Title; }
    /// The builder calls, in the order the file gives them.
    const std::vector<BuilderCall>& calls() const { return m_Calls; }
    /// The level's par and winning throws, or nullptr when the file gives none.
    const LevelSolution* solution() const;
    /// Boxes the calls put up.
    int boxCount() const;

    /// The builder calls one a line, each value written the one way it reads back: two files
    /// that build the same boxes give the same text, whatever their spacing, comments, title
    /// or solution.
    std::string normalisedCalls() const;
    /// 64-bit FNV-1a hash of normalisedCalls(): what the level's best score is kept under.
    std::uint64_t contentHash() const;

private:
    void readLine(int number, const std::string& text);
    void solutionLine(const std::string& text);
    void titleLine(const std::string& text);
    void builderLine(BuilderCall::Builder builder, const std::vector<std::string>& words);
    void fault(int line, const std::string& what);
    void builderFault(const std::string& what);
    void finish(int lines);

    std::string m_Name;
    std::string m_Title;
    int m_TitleLine = 0;
    int m_Line = 0;
    bool m_BuildersLeftOut = false; ///< a builder (or unknown) line had a fault
    bool m_Missing = false;
    std::vector<BuilderCall> m_Calls;
    SolutionParser m_Parser{SolutionParser::Head::SolutionLine};
    bool m_SolutionDamaged = false;
    std::vector<std::pair<int, std::string>> m_LineFaults;
    std::vector<std::string> m_Faults;
};
