// The command line of tumblewreck-solve: what it takes, and what it refuses with a reason.

#include "tools/solver/SolveOptions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Solver::SolveOptions;

// Puts the program name first, as in a real argv, so the options start at index 1; the last
// argument, 4, comes back as the jobs count when no --jobs is given.
SolveOptions parse(std::vector<const char*> args) {
    args.insert(args.begin(), "tumblewreck-solve");
    return SolveOptions::parse(static_cast<int>(args.size()), args.data(), 4);
}

TEST(SolveOptions, TakeTheFileAndTheSettings) {
    const SolveOptions plain = parse({"level.txt"});
    EXPECT_EQ(plain.file, "level.txt");
    EXPECT_EQ(plain.seconds, 600);
    EXPECT_EQ(plain.seed, 1u);
    EXPECT_EQ(plain.jobs, 4) << "the default the program gives (its processors)";
    EXPECT_FALSE(plain.write || plain.force || plain.help);

    // The "--" ends the options, so the next argument is taken as the file even though it starts
    // with a dash.
    const SolveOptions all =
        parse({"--seconds", "30", "--seed", "9", "--jobs", "1", "--write", "--force", "--", "-odd name.txt"});
    EXPECT_EQ(all.file, "-odd name.txt") << "after -- every argument is a file";
    EXPECT_EQ(all.seconds, 30);
    EXPECT_EQ(all.seed, 9u);
    EXPECT_EQ(all.jobs, 1);
    EXPECT_TRUE(all.write && all.force);

    // Asking for help parses without error even though no level file is named.
    EXPECT_TRUE(parse({"--help"}).help) << "no file needed";
}

// The cases include a number too large for any integer, which gets the same range message as 0,
// and "10s", whose trailing letters are refused rather than ignored.
TEST(SolveOptions, RefuseWhatTheyCannotTake) {
    const struct {
        std::vector<const char*> args;
        const char* says;
    } cases[] = {
        {{}, "no level file named"},
        {{"a.txt", "b.txt"}, "one level file at a time"},
        {{"--seconds", "0", "a.txt"}, "--seconds takes a whole number from 1 to 86400, not \"0\""},
        {{"--seconds", "10s", "a.txt"}, "not \"10s\""},
        {{"--seconds", "99999999999999999999", "a.txt"}, "--seconds takes"},
        {{"--seed", "-1", "a.txt"}, "--seed takes a whole number from 0 to 2147483647"},
        {{"--jobs", "65", "a.txt"}, "--jobs takes a whole number from 1 to 64"},
        {{"a.txt", "--jobs"}, "--jobs needs a value"},
        {{"--force", "a.txt"}, "--force goes with --write"},
        {{"--fast", "a.txt"}, "unknown option \"--fast\""},
    };
    // A parse that returns counts as a failure; any exception other than std::invalid_argument
    // escapes the catch and fails the test.
    for (const auto& c : cases) {
        try {
            parse(c.args);
            ADD_FAILURE() << "taken: " << c.says;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

} // namespace
