#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Solver {

/// Runs trials in child processes, each forked from this process as it stands, so that every
/// trial starts from the very same game state and leaves this one untouched; at most `jobs`
/// children run at once. A trial's answer is the text it returns, sent back through a pipe.
class ForkPool {
public:
    using Clock = std::chrono::steady_clock;

    /// How long trials may go on, and who hears of each answer.
    struct Watch {
        /// After this no trial starts, and those still running are stopped.
        Clock::time_point until = Clock::time_point::max();
        /// Called in this process each time a trial has answered, with the number answered.
        std::function<void(int answered)> answered;
    };

    explicit ForkPool(int jobs) : m_Jobs(jobs < 1 ? 1 : jobs) {}

    /// Answers of trial(0) .. trial(count - 1), in that order. Throws std::runtime_error when
    /// a child cannot be started or dies without answering.
    std::vector<std::string> run(int count, const std::function<std::string(int)>& trial) const;

    /// The same, watched: a trial that had not answered when watch.until passed gives an
    /// empty answer (a trial's own answer is never empty).
    std::vector<std::string> run(int count, const std::function<std::string(int)>& trial,
                                 const Watch& watch) const;

private:
    int m_Jobs;
};

} // namespace Solver
