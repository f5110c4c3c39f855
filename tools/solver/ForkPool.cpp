/*
 * Runs count calls of a trial, each in its own forked process and at most m_Jobs at a time, and
 * collects each string answer at the trial's index. A child writes its answer down a pipe and
 * leaves with _exit. The parent polls every running pipe, appends what arrives, and at end of file
 * reaps the child and accepts the text only after a clean exit with a non-empty answer. The Watch
 * may set a deadline, after which no trial starts; once poll times out, running children are
 * killed and their answers stay empty. Any failure kills and reaps every running child before the
 * exception passes on.
 */
#include "tools/solver/ForkPool.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <stdexcept>

namespace Solver {

namespace {

/// A trial running in its own process, and what it has answered so far.
struct Child {
    // The trial's index in the answers, and the read end of its pipe.
    pid_t pid;
    int index;
    int pipe;
    std::string text;
};

/// In the child: the answer down the pipe, then out at once, without the parent's clean-up.
[[noreturn]] void answer(int pipe, const std::function<std::string(int)>& trial, int index) {
    std::string text;
    int status = 0;
    // Exit status 2 means the trial threw, 3 means the pipe would not take the whole answer, and 0
    // means everything was written. The parent still refuses an empty answer with status 0.
    try {
        text = trial(index);
    } catch (...) {
        status = 2;
    }
    std::size_t done = 0;
    // Loops because write may take only part of the text.
    while (done < text.size()) {
        const ssize_t n = write(pipe, text.data() + done, text.size() - done);
        if (n <= 0) {
            status = 3;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // _exit skips the inherited atexit handlers and stdio flushing; exiting also closes the pipe,
    // which the parent reads as end of file.
    _exit(status);
}

Child start(const std::function<std::string(int)>& trial, int index) {
    int ends[2];
    if (pipe(ends) != 0)
        throw std::runtime_error("cannot make a pipe for a trial");
    const pid_t pid = fork();
    if (pid < 0) {
        close(ends[0]);
        close(ends[1]);
        throw std::runtime_error("cannot start a trial process");
    }
    if (pid == 0) {
        close(ends[0]);
        answer(ends[1], trial, index);
    }
    // The parent must close its copy of the write end, or its read would never reach end of file
    // after the child exits.
    close(ends[1]);
    return Child{pid, index, ends[0], std::string()};
}

/// Ends every child still running and waits for it, so that none outlives the call.
void stopAll(std::vector<Child>& running) {
    for (Child& child : running) {
        // Each child is killed, its pipe closed and the child reaped, retrying on interruption, so
        // no zombie is left.
        kill(child.pid, SIGKILL);
        close(child.pipe);
        while (waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    running.clear();
}

/// Milliseconds poll() may wait until `until`: -1 for no limit.
int waitMs(ForkPool::Clock::time_point until) {
    if (until == ForkPool::Clock::time_point::max())
        return -1;
    // The 1 added makes up for truncation, so poll does not wake just short of the deadline: 2.7
    // ms left becomes 2 + 1 = 3. A passed deadline clamps to 0, making poll return at once.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - ForkPool::Clock::now()).count() + 1;
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

/// What reading a child's pipe found.
enum class Read { More, Answered, Failed };

/// Reads what the child has sent; once it has closed its end the child is reaped, and must
/// have ended well with an answer.
Read readChild(Child& child) {
    char buffer[4096];
    const ssize_t n = read(child.pipe, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
        return Read::More;
    if (n > 0) {
        child.text.append(buffer, static_cast<std::size_t>(n));
        return Read::More;
    }
    // read returning 0 (end of file) or failing other than by interruption both end the child's
    // answer.
    close(child.pipe);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !child.text.empty() ? Read::Answered
                                                                                : Read::Failed;
}

} // namespace

std::vector<std::string> ForkPool::run(int count, const std::function<std::string(int)>& trial) const {
    return run(count, trial, Watch());
}

std::vector<std::string> ForkPool::run(int count, const std::function<std::string(int)>& trial,
                                       const Watch& watch) const {
    // Answers are placed by index, so their order is the trials' order whatever order the children
    // finish in. Trials never started stay empty.
    std::vector<std::string> answers(static_cast<std::size_t>(count));
    std::vector<Child> running;
    int next = 0, answered = 0;
    // Flushing every stream before any fork keeps pending output out of the children's copies of
    // the stdio buffers, so it cannot be written twice.
    std::fflush(nullptr);
    try {
        for (;;) {
            while (next < count && static_cast<int>(running.size()) < m_Jobs && Clock::now() < watch.until)
                running.push_back(start(trial, next++));
            // Nothing is running only when every trial has finished or the deadline stopped new
            // ones from starting.
            if (running.empty())
                break;
            std::vector<pollfd> pipes;
            for (const Child& child : running)
                pipes.push_back(pollfd{child.pipe, POLLIN, 0});
            const int ready = poll(pipes.data(), pipes.size(), waitMs(watch.until));
            if (ready < 0 && errno != EINTR)
                throw std::runtime_error("cannot wait for the trials");
            // poll returning 0 can only mean the deadline passed, since without one it waits
            // forever.
            if (ready == 0) {
                stopAll(running);
                break;
            }
            // Walks backwards so that erasing entry i leaves the lower indices of pipes and
            // running matched.
            for (std::size_t i = pipes.size(); i-- > 0;) {
                if (pipes[i].revents == 0)
                    continue;
                const Read read = readChild(running[i]);
                if (read == Read::More)
                    continue;
                // Copied out before erase destroys the entry.
                const Child done = running[i];
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
                if (read == Read::Failed)
                    throw std::runtime_error("trial " + std::to_string(done.index) +
                                             " ended without an answer");
                answers[static_cast<std::size_t>(done.index)] = done.text;
                if (watch.answered)
                    watch.answered(++answered);
            }
        }
    } catch (...) {
        // Kills and reaps every child still running, whether the throw came from start, poll or a
        // failed trial, then rethrows the same exception.
        stopAll(running);
        throw;
    }
    return answers;
}

} // namespace Solver
