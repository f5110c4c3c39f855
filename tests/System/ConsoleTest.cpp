/*
 * Tests the console progress helpers by writing them into an in-memory stream and comparing the
 * exact text, escape codes included; a TestClock fixes every time they read. NamedStopwatch prints
 * its elapsed time split into fixed-width fields. ProgressBar prints dots in proportion to
 * progress, and PercentageDisplay rewrites one line with an estimate of the time left. Spinner
 * overwrites a single character in place.
 */
#include "System/NamedStopwatch.h"
#include "System/PercentageDisplay.h"
#include "System/ProgressBar.h"
#include "System/Spinner.h"

#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Quarn::CppHelpers;

namespace {

// An in-memory FILE* whose text the test reads back.
class Captured {
public:
    // open_memstream updates m_Buffer and m_Size only when the stream is flushed or closed, which
    // is why text() flushes first.
    Captured() : m_File(open_memstream(&m_Buffer, &m_Size)) {}
    ~Captured() {
        // The buffer belongs to the caller after fclose, so it is freed only once the stream is
        // closed.
        std::fclose(m_File);
        std::free(m_Buffer);
    }
    std::FILE* file() { return m_File; }
    std::string text() {
        std::fflush(m_File);
        return std::string(m_Buffer, m_Size);
    }

private:
    // Declared before m_File so these initialisers run before open_memstream stores into them; in
    // the other order they would wipe what it wrote.
    char* m_Buffer = nullptr;
    std::size_t m_Size = 0;
    std::FILE* m_File;
};

const std::string s_Up = "\x1b[1A\r";
const std::string s_Green = "\x1b[32m";
const std::string s_White = "\x1b[1;37m";
const std::string s_Plain = "\x1b[0m";

} // namespace

TEST(NamedStopwatch, PrintsTheFieldsInTheirWidths) {
    // The first case, 3600000 + 60000 + 1000 + 1 ms, gives one of each unit; 25 hours shows the
    // hours field does not wrap at 24.
    const struct {
        std::uint64_t elapsed;
        const char* line;
    } cases[] = {
        {3600000 + 60000 + 1000 + 1, "load:  1 hours  1 min  1s    1 ms\n"},
        {0, "load:  0 hours  0 min  0s    0 ms\n"},
        {59 * 60000 + 59999, "load:  0 hours 59 min 59s  999 ms\n"},
        {25 * 3600000ull + 123, "load: 25 hours  0 min  0s  123 ms\n"},
    };
    // A fresh clock, stream and watch per case, so each stop() measures only its own advance.
    for (const auto& c : cases) {
        QuarnTest::TestClock clock;
        Captured out;
        NamedStopwatch watch("load", out.file());
        clock.advance(c.elapsed);
        EXPECT_EQ(c.elapsed, watch.stop());
        EXPECT_EQ(c.line, out.text());
    }
}

TEST(ProgressBar, TwentyDotsAcrossTheTotal) {
    Captured out;
    ProgressBar bar(200, "Doom3 map file: ", out.file());
    EXPECT_EQ("Doom3 map file: [", out.text());
    // With 200 in total and 20 dots, one dot stands for 10 units: 9 draws none, 10 draws the
    // first, repeating 10 adds nothing, and 105 reaches 10 dots.
    bar.update(9);
    EXPECT_EQ("Doom3 map file: [", out.text());
    bar.update(10);
    bar.update(10);
    EXPECT_EQ("Doom3 map file: [.", out.text());
    bar.update(105);
    EXPECT_EQ("Doom3 map file: [" + std::string(10, '.'), out.text());
    bar.update(50); // going back adds nothing
    // Progress past the total stops at 20 dots, and a second finish() does not print the closing
    // bracket again.
    bar.update(1000);
    bar.finish();
    bar.finish();
    EXPECT_EQ("Doom3 map file: [" + std::string(20, '.') + "]\n", out.text());
}

TEST(ProgressBar, EmptyTotalCountsAsDone) {
    Captured out;
    // A zero total counts as complete, so finish() still draws all 20 dots.
    ProgressBar bar(0, "", out.file());
    bar.update(0);
    bar.finish();
    EXPECT_EQ("[" + std::string(20, '.') + "]\n", out.text());
}

TEST(PercentageDisplay, RewritesItsLineOnlyAfterEnoughProgressAndTime) {
    QuarnTest::TestClock clock;
    Captured out;
    PercentageDisplay display(out.file());
    clock.advance(1000);
    display.update(10.0f); // 10 % in 1 s: the other 90 % take 9 s
    std::string expected = "10.00%\t (" + s_Green + "00:00:09" + s_Plain + " left)\n";
    EXPECT_EQ(expected, out.text());

    clock.advance(5000);
    display.update(10.05f); // grew by too little
    clock.advance(0);
    EXPECT_EQ(expected, out.text());
    display.update(55.0f); // 45 % in 5 s since the last line shown: 45 % left takes 5 s
    expected += s_Up + "55.00%\t (" + s_Green + "00:00:05" + s_Plain + " left)\n";
    EXPECT_EQ(expected, out.text());

    clock.advance(100);
    display.update(90.0f); // only 100 ms passed
    EXPECT_EQ(expected, out.text());

    // The whole run took 1000 + 5000 + 100 + 3600000 = 3606100 ms, shown as 01:00:06.
    clock.advance(3600000);
    display.finish();
    expected += s_Up + "done in " + s_White + "01:00:06" + s_Plain + ".                     \n";
    EXPECT_EQ(expected, out.text());
}

TEST(Spinner, CyclesThroughItsFourCharactersInPlace) {
    Captured out;
    Spinner spinner(out.file());
    for (int i = 0; i < 6; ++i)
        spinner.step();
    EXPECT_EQ("/\b-\b\\\b|\b/\b-\b", out.text());
}
