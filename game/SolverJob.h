#pragma once

#include "game/LevelSolutions.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

/// The level solver run in the background on one level: tumblewreck-solve, a child process
/// of its own (and its own process group, so that stopping it stops the trials it forks),
/// given a copy of the level in a temporary file, which it writes its par and throws into.
/// Nothing here waits for it: poll() reads what it has said so far and notices its end.
/// It runs in the working folder, where the game's data is, at a lower priority than the game.
class SolverJob {
public:
    enum class State {
        Idle,    ///< never started, or stopped
        Running, ///< searching
        Won,     ///< the level is won: solution() holds the par and its throws
        NotWon,  ///< the search ended without a win; message() says how far it came
        Failed   ///< the solver could not run or refused the level; message() says why
    };

    /// Where the search stands, as its progress lines tell it.
    struct Progress {
        bool known = false; ///< a progress line has been read
        int down = 0;       ///< target boxes knocked down
        int boxes = 0;      ///< target boxes of the level
        int figures = 0;    ///< figures played
        int tried = 0;      ///< throws tried
    };

    SolverJob() = default;
    /// Stops a running search.
    ~SolverJob();
    SolverJob(const SolverJob&) = delete;
    SolverJob& operator=(const SolverJob&) = delete;

    /// The solver that goes with the game whose program file is `programFile`:
    /// tumblewreck-solve beside it (as installed), or where the build puts it
    /// (../tools/solver/ from the game's folder), or the first on PATH; "" when there is none.
    static std::string findProgram(const std::string& programFile);

    /// Starts `program` on a level file holding `levelText`, with a time limit of `seconds`;
    /// `hash` names the builders searched (LevelFile::contentHash), for whoever takes the
    /// result. A search still running is stopped first. False, with the state Failed and
    /// message() saying why, when it cannot start.
    bool start(const std::string& program, const std::string& levelText, int seconds, std::uint64_t hash);
    /// Reads what the solver has said since the last call, and notices when it has ended and
    /// with what. Never waits.
    void poll();
    /// Stops a running search, with every process it started; the state is Idle afterwards.
    void stop();

    State state() const { return m_State; }
    const Progress& progress() const { return m_Progress; }
    /// Seconds since the start, up to the end.
    int seconds() const;
    /// The time limit given to start.
    int limit() const { return m_Limit; }
    /// The par and throws found (state Won).
    const LevelSolution& solution() const { return m_Solution; }
    /// The builders searched.
    std::uint64_t hash() const { return m_Hash; }
    /// The solver's own words on how it ended (NotWon, Failed).
    const std::string& message() const { return m_Message; }

private:
    void readOutput();
    void takeLine(const std::string& line);
    void finish(int status);
    void fail(const std::string& why);
    void forgetFile();

    using Clock = std::chrono::steady_clock;
    State m_State = State::Idle;
    pid_t m_Pid = -1;
    int m_Output = -1; ///< the read end of the pipe its standard output and error go to
    std::string m_Pending;
    std::string m_File;
    std::string m_Verdict;  ///< its line saying whether it won
    std::string m_LastLine; ///< the last line it wrote
    Progress m_Progress;
    Clock::time_point m_Start;
    Clock::time_point m_End;
    int m_Limit = 0;
    std::uint64_t m_Hash = 0;
    LevelSolution m_Solution;
    std::string m_Message;
};
