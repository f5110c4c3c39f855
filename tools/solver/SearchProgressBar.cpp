#include "tools/solver/SearchProgressBar.h"

#include <algorithm>

namespace Solver {

SearchProgressBar::SearchProgressBar(std::FILE* out, bool inPlace, int limitSeconds)
    : m_Out(out), m_InPlace(inPlace), m_Limit(limitSeconds) {}

std::string SearchProgressBar::line(const SearchProgress& p) const {
    // A box knocked onto another may stand again: more standing than at the start shows none down.
    const int down = std::max(0, p.boxes - p.standing);
    const int cells = p.boxes > 0 ? std::min(s_Width, down * s_Width / p.boxes) : s_Width;
    std::string text = "[" + std::string(static_cast<std::size_t>(cells), '#') +
                       std::string(static_cast<std::size_t>(s_Width - cells), '.') + "] ";
    char rest[160];
    std::snprintf(rest, sizeof rest, "%d of %d boxes down, %d figure%s, %d throws tried, %d s of %d s%s",
                  down, p.boxes, p.figures, p.figures == 1 ? "" : "s", p.tried, static_cast<int>(p.seconds),
                  m_Limit, p.won ? ", won" : "");
    return text + rest;
}

void SearchProgressBar::show(const SearchProgress& p) {
    if (m_InPlace) {
        // Back to the line's start and clear it: the new line may be shorter.
        std::fprintf(m_Out, "\r%s\033[K", line(p).c_str());
        m_Open = true;
    } else if (p.figures != m_LastFigures) {
        std::fprintf(m_Out, "%s\n", line(p).c_str());
    }
    m_LastFigures = p.figures;
    std::fflush(m_Out);
}

void SearchProgressBar::finish() {
    if (m_Open)
        std::fputc('\n', m_Out);
    m_Open = false;
    std::fflush(m_Out);
}

} // namespace Solver
