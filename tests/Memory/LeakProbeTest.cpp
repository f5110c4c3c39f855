/*
 * Checks LeakProbe's per-type live counts in the LeakTable singleton, and the report printed at
 * exit. The exit report is tested by running a separate helper program through a shell and
 * capturing only its standard error. warningBlock and line rebuild the expected report text.
 * Counts are keyed by typeid name, so the test looks them up the same way.
 */
#include "Memory/LeakProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <typeinfo>

using Quarn::Memory::LeakProbe;
using Quarn::Memory::LeakTable;

// Same names as the helper's classes, so that the expected lines can use their type names.
struct BodyNfo : LeakProbe<BodyNfo> {};
struct Box : LeakProbe<Box> {};

namespace {

// Traced is used only inside this process, for counting and for the status report.
struct Traced : LeakProbe<Traced> {};

std::string exitReportOf(const char* mode) {
    // The redirections apply left to right. Standard error goes to the pipe, then standard output
    // is discarded, so only the report is read. The helper path is single-quoted so the shell
    // treats it as one word.
    std::string command = "'" + std::string(QUARN_LEAK_REPORT_HELPER) + "' " + mode + " 2>&1 >/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "<cannot run helper>";
    std::string output;
    char buffer[256];
    std::size_t n;
    // The loop reads in 256-byte chunks until end of file.
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    int status = pclose(pipe);
    // A non-zero status is appended to the text, so the caller's equality check fails and shows
    // the status.
    if (status != 0)
        output += "<helper exit status " + std::to_string(status) + ">";
    return output;
}

std::string warningBlock(const std::string& lines) {
    return "\n============== Quarn memory leak tracker ===============\n"
           "WARNING: non deleted instances found for:\n\n" +
           lines +
           "\n(NOTE: Only classes inheriting from LeakProbe are traced.)\n"
           "(      After an exception, objects within the block are  )\n"
           "(      not destroyed.                                    )\n"
           "==========================================================\n\n";
}

std::string line(const char* typeName, int count) {
    return std::string("[") + typeName + "] " + std::to_string(count) + " instance(s)\n";
}

} // namespace

TEST(LeakProbe, CountsLiveInstancesIncludingCopies) {
    const std::string name = typeid(Traced).name();
    LeakTable& table = LeakTable::instance();
    // Other Traced objects may already be alive, so counts are checked relative to this baseline
    // rather than to zero.
    int before = table.count(name);
    {
        Traced a;
        // A copy counts as a new instance, just like a default construction.
        Traced b = a;
        Traced* c = new Traced;
        EXPECT_EQ(before + 3, table.count(name));
        delete c;
        EXPECT_EQ(before + 2, table.count(name));
    }
    EXPECT_EQ(before, table.count(name));
}

TEST(LeakProbe, ExitReportIsSilentWhenEverythingWasDestroyed) {
    EXPECT_EQ("", exitReportOf("none"));
}

TEST(LeakProbe, ExitReportListsLiveClassesInNameOrder) {
    EXPECT_EQ(warningBlock(line(typeid(BodyNfo).name(), 1)), exitReportOf("one"));
    // The helper's Joint came and went: its zero count is not listed.
    std::string body = line(typeid(BodyNfo).name(), 1), box = line(typeid(Box).name(), 2);
    // The report sorts lines by the typeid name string, and that order can differ from the source
    // names. So the expected order is worked out at run time.
    std::string ordered = std::string(typeid(BodyNfo).name()) < typeid(Box).name() ? body + box : box + body;
    EXPECT_EQ(warningBlock(ordered), exitReportOf("mixed"));
}

// Only one warning block is expected, even though the Box is destroyed after the report is
// printed.
TEST(LeakProbe, TracedObjectOutlivingTheTableDoesNotCrashTheExit) {
    // The Box is still alive at the report; its destruction afterwards must neither crash nor
    // print a second report.
    EXPECT_EQ(warningBlock(line(typeid(Box).name(), 1)), exitReportOf("late"));
}

// The status report writes to standard error. It has its own header, and its tail lacks the note
// about exceptions.
TEST(LeakProbe, StatusReportListsNonZeroCounts) {
    Traced alive;
    ::testing::internal::CaptureStderr();
    LeakTable::instance().statusReport();
    std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, report.find("\n============== Quarn memory leak tracker ===============\n"
                              "                    Memory status report\n\n"));
    // Other traced objects may be alive, so the test only searches for Traced's line instead of
    // comparing the whole report.
    EXPECT_NE(std::string::npos, report.find(line(typeid(Traced).name(), 1)));
    const std::string tail = "\n(NOTE: Only classes inheriting from LeakProbe are traced.)\n"
                             "==========================================================\n\n";
    ASSERT_GE(report.size(), tail.size());
    EXPECT_EQ(tail, report.substr(report.size() - tail.size()));
}
