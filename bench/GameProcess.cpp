/*
 * Runs the game as a child process in a given folder, with extra environment variables placed
 * before the inherited ones. The child's standard output is discarded, and its standard error goes
 * through a pipe to a reader thread, which appends it to m_Errors under m_Mutex. Polling through
 * running() reaps the child once without blocking and keeps its status and peak resident size.
 * waitForText polls the collected error text. finish waits up to a limit, kills the child if it is
 * still running, and joins the reader. The destructor kills and reaps a child that has not ended.
 */
#include "GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {

void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

GameProcess::GameProcess(const std::string& program, const std::string& folder,
                         const std::vector<std::string>& environment) {
    // Everything the child needs is made before the fork: only exec-safe calls after it.
    std::vector<std::string> variables(environment);
    for (char** e = environ; *e != nullptr; ++e)
        variables.emplace_back(*e);
    std::vector<char*> envp;
    // envp points into the strings of variables, so variables must not change before execve.
    for (std::string& v : variables)
        envp.push_back(&v[0]);
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {&path[0], nullptr};

    int errors[2];
    // O_CLOEXEC keeps the read end out of the game. dup2 onto descriptor 2 gives the game a copy
    // of the write end without that flag.
    if (pipe2(errors, O_CLOEXEC) != 0)
        fail("pipe2");
    m_Pid = fork();
    if (m_Pid < 0)
        fail("fork");
    if (m_Pid == 0) {
        // Exit codes 126 and 127 say the folder or the program could not be used. The game
        // dies with the benchmark, so that one stopped by its time limit leaves none behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = open("/dev/null", O_WRONLY);
        if (chdir(folder.c_str()) != 0 || null < 0 || dup2(null, 1) < 0 || dup2(errors[1], 2) < 0)
            _exit(126);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    // Only the child then holds the write end, so the reader gets end of file when the game ends.
    close(errors[1]);
    m_Reader = std::thread(&GameProcess::readErrors, this, errors[0]);
}

GameProcess::~GameProcess() {
    if (!m_Ended && m_Pid > 0) {
        kill(m_Pid, SIGKILL);
        // Blocking after SIGKILL so the killed child is reaped rather than left behind.
        reap(true);
    }
    if (m_Reader.joinable())
        m_Reader.join();
}

void GameProcess::readErrors(int fd) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is end of file; any other error also stops reading.
        if (n <= 0)
            break;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Errors.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
}

bool GameProcess::reap(bool block) {
    if (m_Ended)
        return true;
    rusage usage{};
    // On Linux, ru_maxrss is reported in kilobytes.
    const pid_t r = wait4(m_Pid, &m_Status, block ? 0 : WNOHANG, &usage);
    if (r != m_Pid)
        return false;
    m_Ended = true;
    m_PeakKb = usage.ru_maxrss;
    return true;
}

std::string GameProcess::errorText() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Errors;
}

bool GameProcess::running() {
    return !reap(false);
}

bool GameProcess::waitForText(const std::string& text, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (errorText().find(text) != std::string::npos)
            return true;
        if (!running() || std::chrono::steady_clock::now() > end)
            return errorText().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

long GameProcess::finish(int timeoutMs, int& exitCode) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool byItself = !running();
    if (!byItself) {
        kill(m_Pid, SIGKILL);
        reap(true);
    }
    // For example, a game killed here, or one ended by a signal, gives -1.
    exitCode = byItself && WIFEXITED(m_Status) ? WEXITSTATUS(m_Status) : -1;
    // Joining waits for end of file, so after finish, errorText holds all of standard error.
    if (m_Reader.joinable())
        m_Reader.join();
    return m_PeakKb;
}
