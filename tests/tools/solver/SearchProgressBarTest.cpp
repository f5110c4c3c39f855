// The search's progress on the console: one line redrawn in place on a terminal, a plain line
// for every figure elsewhere.

#include "tools/solver/SearchProgressBar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Solver::SearchProgress;
using Solver::SearchProgressBar;

// Every sample counts 36 boxes, so "boxes down" is 36 minus standing.
SearchProgress at(int figures, int tried, int standing, double seconds, bool won = false) {
    SearchProgress p;
    p.figures = figures;
    p.tried = tried;
    p.standing = standing;
    p.boxes = 36;
    p.won = won;
    p.seconds = seconds;
    return p;
}

/// What a bar wrote, drawing the given steps then finishing.
std::string drawn(bool inPlace, const std::vector<SearchProgress>& steps) {
    // open_memstream writes into a malloc'd buffer, and buffer and size hold the text once the
    // stream is closed. The caller then frees the buffer.
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    {
        SearchProgressBar bar(out, inPlace, 600);
        for (const SearchProgress& p : steps)
            bar.show(p);
        bar.finish();
    }
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(SearchProgressBar, ShowsTheBoxesDownTheFiguresTheThrowsAndTheTime) {
    const SearchProgressBar bar(stderr, false, 600);
    // Here 36 - 18 = 18 boxes are down, which fills 18/36 of the 24 marks: 12 '#'. The 41.7 s is
    // shown as 41.
    EXPECT_EQ(bar.line(at(2, 24, 18, 41.7)),
              "[############............] 18 of 36 boxes down, 2 figures, 24 throws tried, 41 s of 600 s");
    // With all 36 boxes standing the bar is empty, and one figure is written "figure", without an
    // s.
    EXPECT_EQ(bar.line(at(1, 12, 36, 0)),
              "[........................] 0 of 36 boxes down, 1 figure, 12 throws tried, 0 s of 600 s");
    // A won step adds ", won", and 0 standing fills all 24 marks.
    EXPECT_EQ(
        bar.line(at(5, 60, 0, 99, true)),
        "[########################] 36 of 36 boxes down, 5 figures, 60 throws tried, 99 s of 600 s, won");
    // Standing 40 would make -4 boxes down, and it is shown as 0 with an empty bar.
    EXPECT_EQ(bar.line(at(1, 12, 40, 1)).substr(0, 30), "[........................] 0 o")
        << "a box knocked up onto another never makes the bar run backwards past empty";
}

TEST(SearchProgressBar, RedrawsInPlaceOnATerminalAndWritesALinePerFigureElsewhere) {
    const std::vector<SearchProgress> steps = {at(0, 0, 36, 0), at(0, 5, 36, 1), at(1, 12, 30, 2),
                                               at(1, 13, 30, 2), at(2, 24, 0, 3, true)};
    const SearchProgressBar bar(stderr, false, 600);
    // Off a terminal a line is written only when the figure count changes, from 0 to 1 to 2: steps
    // 0, 2 and 4, each ended by a newline.
    EXPECT_EQ(drawn(false, steps),
              bar.line(steps[0]) + "\n" + bar.line(steps[2]) + "\n" + bar.line(steps[4]) + "\n");
    std::string inPlace;
    for (const SearchProgress& p : steps)
        inPlace += "\r" + bar.line(p) + "\033[K";
    EXPECT_EQ(drawn(true, steps), inPlace + "\n");
    // With no step shown, finishing writes nothing at all.
    EXPECT_EQ(drawn(true, {}), "") << "nothing drawn, no line to end";
}

} // namespace
