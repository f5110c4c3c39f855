#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

/// Ends the benchmark when one of its stages overruns its time limit, saying which stage and
/// what it was doing, so that a wait on something that never comes (a dialog, a window) cannot
/// hang it for ever. The game processes it started die with it.
class Watchdog {
public:
    Watchdog();
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    /// From now on the benchmark is doing `what`, which must be over within limitSeconds.
    void stage(const std::string& what, int limitSeconds);

private:
    void watch();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::string m_Stage;
    std::chrono::steady_clock::time_point m_Deadline;
    int m_LimitSeconds = 0;
    bool m_Done = false;
    std::thread m_Thread;
};
