#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Solver {

/// Runs trials in child processes, each forked from this process as it stands, so that every
/// trial starts from the very same game state and leaves this one untouched; at most `jobs`
/// children run at once. A trial's answer is the text it returns, sent back through a pipe.
class ForkPool {
public:
    explicit ForkPool(int jobs) : m_Jobs(jobs < 1 ? 1 : jobs) {}

    /// Answers of trial(0) .. trial(count - 1), in that order. Throws std::runtime_error when
    /// a child cannot be started or dies without answering.
    std::vector<std::string> run(int count, const std::function<std::string(int)>& trial) const;

private:
    int m_Jobs;
};

} // namespace Solver
