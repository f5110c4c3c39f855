/*
 * Draws a bracketed bar of up to s_Width dots. The constructor writes the opening bracket,
 * update() adds only the dots not yet written, and finish() closes the bar once.
 */
#include "System/ProgressBar.h"

namespace Quarn {
namespace CppHelpers {

ProgressBar::ProgressBar(std::int64_t total, const char* label, std::FILE* out) : m_Total(total), m_Out(out) {
    std::fprintf(m_Out, "%s[", label);
    std::fflush(m_Out);
}

void ProgressBar::update(std::int64_t count) {
    if (m_Finished)
        return;
    std::int64_t target = s_Width;
    if (m_Total > 0)
        target = count <= 0 ? 0 : count >= m_Total ? s_Width : count * s_Width / m_Total;
    bool grew = false;
    for (; m_Dots < target; ++m_Dots, grew = true)
        std::fputc('.', m_Out);
    if (grew)
        std::fflush(m_Out);
}

void ProgressBar::finish() {
    if (m_Finished)
        return;
    m_Finished = true;
    std::fputs("]\n", m_Out);
    std::fflush(m_Out);
}

} // namespace CppHelpers
} // namespace Quarn
