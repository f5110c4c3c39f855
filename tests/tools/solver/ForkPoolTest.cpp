// Trials in forked processes: answers in order, each reported as it comes, a time limit that
// stops the trials still running, and a trial that fails.

#include "tools/solver/ForkPool.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Solver::ForkPool;

/// Whether this process has no child left, running or unreaped.
bool noChildLeft() {
    // waitpid with WNOHANG returns 0 for a child still running and the pid for one unreaped. Only
    // when there is no child at all does it fail with ECHILD, so both of the other cases make this
    // false.
    return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

// Two workers run five trials, and the answers still come back in trial order. Trial i answers
// with i * i, which gives 0, 1, 4, 9, 16. The watch hears the values 1 to 5 for trials numbered 0
// to 4, one call per answer.
TEST(ForkPool, AnswersInOrderAndReportsEachAsItComes) {
    std::vector<int> heard;
    ForkPool::Watch watch;
    watch.answered = [&](int answered) { heard.push_back(answered); };
    const std::vector<std::string> answers = ForkPool(2).run(
        5, [](int i) { return "trial " + std::to_string(i * i); }, watch);
    EXPECT_EQ(answers, (std::vector<std::string>{"trial 0", "trial 1", "trial 4", "trial 9", "trial 16"}));
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(noChildLeft());
}

TEST(ForkPool, StopsTheTrialsStillRunningWhenTheTimeIsUp) {
    ForkPool::Watch watch;
    const auto start = ForkPool::Clock::now();
    watch.until = start + std::chrono::milliseconds(300);
    const std::vector<std::string> answers = ForkPool(2).run(
        4,
        [](int i) {
            // Trial 0 answers at once; every other trial sleeps 30 s, far past the 300 ms limit,
            // so only stopping it ends the run early.
            if (i > 0)
                sleep(30);
            return std::string("quick");
        },
        watch);
    const double seconds = std::chrono::duration<double>(ForkPool::Clock::now() - start).count();
    // A bound of 10 s, well under the 30 s sleep, tells stopped trials from awaited ones.
    EXPECT_LT(seconds, 10.0) << "the sleeping trials were not waited for";
    // A trial stopped by the time limit leaves an empty string in its place.
    EXPECT_EQ(answers, (std::vector<std::string>{"quick", "", "", ""}));
    EXPECT_TRUE(noChildLeft()) << "every stopped trial is reaped";
}

TEST(ForkPool, ATrialThatFailsEndsTheRunWithAnError) {
    // Trial 1 throws inside its child process, and the run is expected to raise std::runtime_error
    // in this process.
    EXPECT_THROW(ForkPool(2).run(3,
                                 [](int i) -> std::string {
                                     if (i == 1)
                                         throw std::runtime_error("no");
                                     return "fine";
                                 }),
                 std::runtime_error);
    // The failing run still reaps each child it forked.
    EXPECT_TRUE(noChildLeft());
}

} // namespace
