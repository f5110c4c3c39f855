#pragma once

#include "game/LevelFile.h"
#include "tools/solver/LevelSearch.h"
#include "tools/solver/SolveOptions.h"

#include <cstdio>
#include <string>

namespace Solver {

/// What "tumblewreck-solve FILE" does: reads one level file (its faults named as FILE:LINE, as
/// "tumblewreck -check" names them), searches throws that win it on the headless game within
/// the time limit, its progress on the console, says whether it won the level and with how many
/// figures and, with --write, writes that par and its throws into the file.
class SolveCommand {
public:
    /// Exit codes: the level won; not won; nothing tried (bad file, bad options, no game data)
    /// or the file could not be written as asked.
    static constexpr int s_Won = 0;
    static constexpr int s_NotWon = 1;
    static constexpr int s_Refused = 2;

    /// out receives the verdict, console the progress and every fault; consoleIsTerminal makes
    /// the progress one line redrawn in place. dataFromProgram locates an installed game's
    /// data from the program file, as the game does (see FileLocations).
    SolveCommand(const SolveOptions& options, std::FILE* out, std::FILE* console, bool consoleIsTerminal,
                 const std::string& dataFromProgram);

    /// Does it all; returns the exit code.
    int run();

private:
    bool readLevel();
    bool writable() const;
    void enterGameData() const;
    SearchResult search();
    void tell(const SearchResult& result) const;
    int keep(const SearchResult& result);
    /// Whether the file's own solution still wins at its par and needs no replacing by `found`.
    bool storedStands(const LevelFile& now, const LevelSolution& found) const;
    void refuse(const std::string& why) const;

    SolveOptions m_Options;
    std::FILE* m_Out;
    std::FILE* m_Console;
    bool m_Terminal;
    std::string m_DataFromProgram;
    std::string m_Path; ///< the file, named from the folder the command was started in
    LevelFile m_Level;
};

} // namespace Solver
