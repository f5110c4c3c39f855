/*
 * Formats the misuse message printf-style, handing the argument list to setMessage before it is
 * ended.
 */
#include "D3DHelpers/FxException.h"

#include <cstdarg>

namespace Quarn {
namespace D3DHelpers {

FxException::FxException(const char* format, ...) {
    va_list args;
    va_start(args, format);
    setMessage(format, args);
    va_end(args);
}

} // namespace D3DHelpers
} // namespace Quarn
