/*
 * Runs the external solver on a level in the background. start writes the level to a temporary
 * file, spawns the solver in its own process group with its output on a non-blocking pipe, and
 * marks the job Running. poll, called repeatedly, turns that output into progress and a verdict.
 * Once the process ends, poll settles the state to Won, NotWon or Failed from the exit code and
 * the file written back. stop kills the whole group, and every ending path removes the temporary
 * file through forgetFile.
 */
#include "game/SolverJob.h"

#include "game/AtomicFile.h"
#include "game/LevelFile.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

extern char** environ;

namespace {

const char* const s_ProgramName = "tumblewreck-solve";
/// How much lower the solver's priority is than the game's: the frame comes first.
constexpr int s_Niceness = 10;

bool runnable(const std::filesystem::path& file) {
    std::error_code error;
    // The error_code overload keeps a missing or unreadable entry from throwing; the entry must be
    // a regular file the game may execute.
    return std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
}

/// A temporary file holding text; "" when it cannot be made.
std::string temporaryLevel(const std::string& text, std::string& why) {
    std::error_code error;
    std::string path = (std::filesystem::temp_directory_path(error) / "tumblewreck-level-XXXXXX").string();
    // mkstemp replaces the XXXXXX in place and creates the file, reserving a unique name; the
    // level text is then written over it.
    const int fd = ::mkstemp(&path[0]);
    if (fd < 0) {
        why = std::string("cannot make a temporary file (") + std::strerror(errno) + ")";
        return "";
    }
    ::close(fd);
    why = writeFileAtomically(path, text);
    if (!why.empty()) {
        ::unlink(path.c_str());
        return "";
    }
    return path;
}

} // namespace

SolverJob::~SolverJob() {
    // Kills a running solver and removes its file, so no child outlives the job.
    stop();
}

std::string SolverJob::findProgram(const std::string& programFile) {
    const std::filesystem::path folder = std::filesystem::path(programFile).parent_path();
    // Candidates beside the game's program and in ../tools/solver from it are tried only when
    // programFile is given; then each PATH folder is tried in order, skipping empty entries.
    for (const std::filesystem::path& candidate :
         {folder / s_ProgramName, folder / ".." / "tools" / "solver" / s_ProgramName})
        if (!programFile.empty() && runnable(candidate))
            return candidate.lexically_normal().string();
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    std::string entry;
    while (std::getline(folders, entry, ':'))
        if (!entry.empty() && runnable(std::filesystem::path(entry) / s_ProgramName))
            return (std::filesystem::path(entry) / s_ProgramName).string();
    return "";
}

bool SolverJob::start(const std::string& program, const std::string& levelText, int seconds,
                      std::uint64_t hash) {
    // One solver per job: any earlier one is stopped and every result field reset.
    stop();
    m_Progress = Progress();
    m_Solution = LevelSolution();
    m_Verdict.clear();
    m_LastLine.clear();
    m_Pending.clear();
    m_Message.clear();
    m_Limit = seconds;
    m_Hash = hash;
    // Start and end are both now, so seconds reads 0 if starting fails.
    m_Start = m_End = Clock::now();
    std::string why;
    m_File = temporaryLevel(levelText, why);
    if (m_File.empty()) {
        fail(why);
        return false;
    }
    int pipe[2];
    // O_CLOEXEC keeps both ends out of the child, except where dup2 places the write end.
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        fail(std::string("cannot make a pipe (") + std::strerror(errno) + ")");
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The solver reads nothing; its stdout and stderr both go into the pipe.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Nothing else of the game's (its display's connection, its sound) goes with the solver.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // The child starts with no blocked signals and with SIGPIPE and SIGTERM at their default
    // action, whatever the game set for itself.
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 makes the child lead a new group whose id is its pid, which stop and setpriority
    // address through that pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const std::string limit = std::to_string(seconds);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--seconds"),
                               const_cast<char*>(limit.c_str()),   const_cast<char*>("--write"),
                               const_cast<char*>(m_File.c_str()),  nullptr};
    const int spawned = ::posix_spawn(&m_Pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        m_Pid = -1;
        fail("cannot start " + program + " (" + std::strerror(spawned) + ")");
        return false;
    }
    m_Output = pipe[0];
    ::fcntl(m_Output, F_SETFL, ::fcntl(m_Output, F_GETFL) | O_NONBLOCK);
    // The trials it forks inherit the lower priority; failing to lower it only costs frames.
    (void)::setpriority(PRIO_PGRP, static_cast<id_t>(m_Pid), s_Niceness);
    m_State = State::Running;
    return true;
}

void SolverJob::poll() {
    if (m_State != State::Running)
        return;
    readOutput();
    int status = 0;
    const pid_t ended = ::waitpid(m_Pid, &status, WNOHANG);
    if (ended == 0)
        return;
    if (ended < 0) {
        m_Pid = -1;
        fail(std::string("lost the solver (") + std::strerror(errno) + ")");
        return;
    }
    m_Pid = -1;
    // What it wrote before it ended is all in the pipe now.
    readOutput();
    // A last line without a line end is taken as well.
    if (!m_Pending.empty())
        takeLine(m_Pending);
    m_Pending.clear();
    finish(status);
}

void SolverJob::stop() {
    if (m_Pid > 0) {
        // Its whole group: the solver and the trials it has forked. Killed, it ends at once,
        // so the wait is no wait.
        ::kill(-m_Pid, SIGKILL);
        ::waitpid(m_Pid, nullptr, 0);
        m_Pid = -1;
    }
    if (m_Output >= 0)
        ::close(m_Output);
    m_Output = -1;
    forgetFile();
    // Won, NotWon and Failed stay, so their result and message can still be read after stop.
    if (m_State == State::Running)
        m_State = State::Idle;
}

int SolverJob::seconds() const {
    const Clock::time_point end = m_State == State::Running ? Clock::now() : m_End;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(end - m_Start).count());
}

void SolverJob::readOutput() {
    if (m_Output < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_Output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Stops at end of file or when the non-blocking pipe is empty; EINTR retries.
        if (n <= 0)
            break;
        m_Pending.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t end;
    // Only complete lines are taken; a partial one stays in m_Pending for the next read.
    while ((end = m_Pending.find('\n')) != std::string::npos) {
        takeLine(m_Pending.substr(0, end));
        m_Pending.erase(0, end + 1);
    }
}

void SolverJob::takeLine(const std::string& line) {
    if (line.empty())
        return;
    // Every non-empty line, progress or not, is kept as a possible failure message.
    m_LastLine = line;
    // "[####....] 2 of 3 boxes down, 1 figure, 12 throws tried, 5 s of 300 s"
    const std::size_t bar = line.find("] ");
    if (line[0] == '[' && bar != std::string::npos) {
        const char* rest = line.c_str() + bar + 2;
        const char* figures = std::strstr(rest, " figure");
        const char* comma = figures != nullptr ? std::strchr(figures, ',') : nullptr;
        Progress p;
        // For the sample line, the first sscanf reads 2, 3 and 1, and the second, starting at the
        // comma after " figure", reads 12; a line that does not match is checked for a verdict
        // instead.
        if (comma != nullptr &&
            std::sscanf(rest, "%d of %d boxes down, %d", &p.down, &p.boxes, &p.figures) == 3 &&
            std::sscanf(comma, ", %d throws", &p.tried) == 1) {
            p.known = true;
            m_Progress = p;
            return;
        }
    }
    // "<title>" (<file>): won with ... / not won ...
    const std::string said = "(" + m_File + "): ";
    const std::size_t verdict = line.find(said);
    if (verdict != std::string::npos)
        m_Verdict = line.substr(verdict + said.size());
}

void SolverJob::finish(int status) {
    m_End = Clock::now();
    ::close(m_Output);
    m_Output = -1;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 0) {
        const LevelFile solved = LevelFile::read(m_File);
        // The content hash must equal the one given to start, so a file holding another level's
        // solution is not taken as a win.
        if (solved.good() && solved.solution() != nullptr && solved.contentHash() == m_Hash) {
            m_Solution = *solved.solution();
            m_State = State::Won;
            forgetFile();
            return;
        }
        fail("it said it won the level but wrote no solution");
        return;
    }
    // Exit code 1 means not won; the message is the verdict if one came.
    if (code == 1) {
        m_State = State::NotWon;
        m_Message = m_Verdict.empty() ? "not won" : m_Verdict;
        forgetFile();
        return;
    }
    // Otherwise the message names the signal, else it is the last output line, else the bare exit
    // code.
    fail(code < 0             ? std::string("it was stopped (") + strsignal(WTERMSIG(status)) + ")"
         : m_LastLine.empty() ? "it ended with code " + std::to_string(code)
                              : m_LastLine);
}

void SolverJob::fail(const std::string& why) {
    m_End = Clock::now();
    m_State = State::Failed;
    m_Message = why;
    forgetFile();
}

void SolverJob::forgetFile() {
    if (!m_File.empty())
        ::unlink(m_File.c_str());
    m_File.clear();
}
