#pragma once

#include "tools/solver/LevelSearch.h"

#include <cstdio>
#include <string>

namespace Solver {

/// A level search's progress on a console stream. On a terminal one line is redrawn in place
/// after every throw tried; elsewhere (a log, a pipe) a plain line is written for every figure
/// played, so that the record reads line by line.
class SearchProgressBar {
public:
    /// Draws on out, in place when inPlace; limitSeconds is the search's time limit.
    SearchProgressBar(std::FILE* out, bool inPlace, int limitSeconds);

    /// Shows where the search stands.
    void show(const SearchProgress& p);
    /// Ends the line drawn in place, so that what follows starts on a line of its own.
    void finish();

    /// The line for p: a bar of the target boxes down, then the figures played, the throws
    /// tried and the time against the limit.
    std::string line(const SearchProgress& p) const;

    /// Cells of the bar.
    static constexpr int s_Width = 24;

private:
    std::FILE* m_Out;
    bool m_InPlace;
    int m_Limit;
    int m_LastFigures = -1;
    bool m_Open = false; ///< a line drawn in place has not been ended
};

} // namespace Solver
