/*
 * Formats the exception's text from a printf-style format and its arguments through setMessage.
 */
#include "D3DHelpers/D3DException.h"

#include <cstdarg>

namespace Quarn {
namespace D3DHelpers {

D3DException::D3DException(const char* format, ...) {
    va_list args;
    va_start(args, format);
    setMessage(format, args);
    va_end(args);
}

} // namespace D3DHelpers
} // namespace Quarn
