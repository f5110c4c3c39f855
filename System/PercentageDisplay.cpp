/*
 * Shows progress as a percentage, with an estimated time left, on one console line that update()
 * rewrites in place; finish() replaces that line with the total time since construction. Once a
 * line has been printed, moveOntoShownLine writes the cursor-up escape first, so the next output
 * lands on that same line.
 */
#include "System/PercentageDisplay.h"

#include "System/Clock.h"

namespace Quarn {
namespace CppHelpers {

namespace {

const char* const s_CursorUp = "\x1b[1A\r";
const char* const s_Green = "\x1b[32m";
const char* const s_BrightWhite = "\x1b[1;37m";
const char* const s_Plain = "\x1b[0m";

// Prints whole seconds as hours:minutes:seconds, so 3,725,042 ms shows 01:02:05.
void writeDuration(std::FILE* out, std::uint64_t ms) {
    std::uint64_t seconds = ms / 1000u;
    std::fprintf(out, "%02d:%02d:%02d", static_cast<int>(seconds / 3600u),
                 static_cast<int>(seconds / 60u % 60u), static_cast<int>(seconds % 60u));
}

} // namespace

PercentageDisplay::PercentageDisplay(std::FILE* out)
    : m_Out(out), m_Start(milliseconds()), m_LastTime(m_Start) {}

void PercentageDisplay::moveOntoShownLine() {
    if (m_LineShown)
        std::fputs(s_CursorUp, m_Out);
}

void PercentageDisplay::update(float percentage) {
    std::uint64_t now = milliseconds();
    float grown = percentage - m_LastPercentage;
    std::uint64_t passed = now - m_LastTime;
    // The negated test also skips a NaN growth, which compares false.
    if (!(grown > 0.1f) || passed <= 100u)
        return;
    // The time left scales the remaining percent by the time per point since the last line: at 40%
    // after 30% with 2000 ms between, (100 - 40) * 2000 / 10 gives 12,000 ms.
    double left = percentage >= 100.0f ? 0.0 : (100.0 - percentage) * static_cast<double>(passed) / grown;
    moveOntoShownLine();
    std::fprintf(m_Out, "%.2f%%\t (%s", percentage, s_Green);
    writeDuration(m_Out, static_cast<std::uint64_t>(left));
    std::fprintf(m_Out, "%s left)\n", s_Plain);
    std::fflush(m_Out);
    m_LineShown = true;
    m_LastPercentage = percentage;
    m_LastTime = now;
}

void PercentageDisplay::finish() {
    moveOntoShownLine();
    std::fprintf(m_Out, "done in %s", s_BrightWhite);
    writeDuration(m_Out, milliseconds() - m_Start);
    std::fprintf(m_Out, "%s.                     \n", s_Plain);
    std::fflush(m_Out);
    m_LineShown = false;
}

} // namespace CppHelpers
} // namespace Quarn
