/*
 * Cycles through four frame characters in one console cell, each followed by a backspace so that
 * the next step overwrites it.
 */
#include "System/Spinner.h"

namespace Quarn {
namespace CppHelpers {

namespace {
const char s_Frames[] = "/-\\|";
}

Spinner::Spinner(std::FILE* out) : m_Out(out) {}

void Spinner::step() {
    std::fputc(s_Frames[m_Index], m_Out);
    std::fputc('\b', m_Out);
    std::fflush(m_Out);
    m_Index = (m_Index + 1) % (sizeof(s_Frames) - 1);
}

} // namespace CppHelpers
} // namespace Quarn
