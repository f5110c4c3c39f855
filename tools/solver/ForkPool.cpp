#include "tools/solver/ForkPool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <stdexcept>

namespace Solver {

namespace {

struct Child {
    int index;
    int pipe;
};

/// In the child: the answer down the pipe, then out at once, without the parent's clean-up.
[[noreturn]] void answer(int pipe, const std::function<std::string(int)>& trial, int index) {
    std::string text;
    int status = 0;
    try {
        text = trial(index);
    } catch (...) {
        status = 2;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(pipe, text.data() + done, text.size() - done);
        if (n <= 0) {
            status = 3;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    _exit(status);
}

std::string readAll(int pipe) {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipe, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

} // namespace

std::vector<std::string> ForkPool::run(int count, const std::function<std::string(int)>& trial) const {
    std::vector<std::string> answers(static_cast<std::size_t>(count));
    std::map<pid_t, Child> running;
    int next = 0;
    std::fflush(nullptr);
    while (next < count || !running.empty()) {
        while (next < count && static_cast<int>(running.size()) < m_Jobs) {
            int ends[2];
            if (pipe(ends) != 0)
                throw std::runtime_error("cannot make a pipe for a trial");
            const pid_t pid = fork();
            if (pid < 0)
                throw std::runtime_error("cannot start a trial process");
            if (pid == 0) {
                close(ends[0]);
                answer(ends[1], trial, next);
            }
            close(ends[1]);
            running[pid] = Child{next, ends[0]};
            ++next;
        }
        // Children answer in a few hundred bytes, well within a pipe's buffer, so a child
        // never waits on its reader: take whichever ends first.
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        const auto child = running.find(pid);
        if (child == running.end())
            continue;
        answers[static_cast<std::size_t>(child->second.index)] = readAll(child->second.pipe);
        close(child->second.pipe);
        const int index = child->second.index;
        running.erase(child);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("trial " + std::to_string(index) + " ended without an answer");
    }
    return answers;
}

} // namespace Solver
