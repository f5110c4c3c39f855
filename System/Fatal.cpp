#include "System/Fatal.h"

#include <cstdarg>
#include <cstdio>

namespace Quarn {
namespace Errors {

Fatal::Fatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    setMessage(format, args);
    va_end(args);
}

void Fatal::setMessage(const char* format, va_list args) noexcept {
    // vsnprintf never writes past the buffer and always terminates it.
    std::vsnprintf(m_Message, s_Capacity, format, args);
}

} // namespace Errors
} // namespace Quarn
