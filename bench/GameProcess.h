#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// The real game as a child process: started in a folder of its own with extra environment
/// variables, its standard error collected as it comes, its peak memory read when it ends.
class GameProcess {
public:
    /// Starts `program` with `folder` as its working directory and `environment` ("NAME=value")
    /// added to this process's; standard output is discarded. Throws a runtime_error naming the
    /// call that failed.
    GameProcess(const std::string& program, const std::string& folder,
                const std::vector<std::string>& environment);
    /// Kills the game if it still runs and collects it.
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    /// Everything the game has written to standard error so far.
    std::string errorText();
    /// Waits until the standard error holds `text` (true) or the game ended or timeoutMs passed.
    bool waitForText(const std::string& text, int timeoutMs);
    /// Whether the game is still running.
    bool running();
    /// The game's process id.
    pid_t pid() const { return m_Pid; }
    /// Waits up to timeoutMs for the game to end, then kills it; returns its peak resident
    /// memory in kB and sets exitCode (-1 when it did not end by itself).
    long finish(int timeoutMs, int& exitCode);

private:
    void readErrors(int fd);
    bool reap(bool block);

    pid_t m_Pid = -1;
    bool m_Ended = false;
    int m_Status = 0;
    long m_PeakKb = 0;
    std::mutex m_Mutex;
    std::string m_Errors;
    std::thread m_Reader;
};
