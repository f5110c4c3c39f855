#pragma once

#include "System/Fatal.h"

namespace Quarn {
namespace Errors {

/// Prints "**ASSERT FAILED** <condition>, file <file>, line <line>" on standard error and
/// ends the process with exit code -1, without unwinding. For programming errors only.
[[noreturn]] void assertionFailed(const char* condition, const char* file, int line) noexcept;

} // namespace Errors
} // namespace Quarn

/// Always-active assertion: a false condition ends the process (see assertionFailed).
#define QUARN_ASSERT(condition)                                                                              \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::Quarn::Errors::assertionFailed(#condition, __FILE__, __LINE__);                                \
    } while (0)

/// The throwing form: a false condition throws Fatal with the same "**ASSERT FAILED**" text.
#define QUARN_ASSERT_THROW(condition)                                                                        \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            throw ::Quarn::Errors::Fatal("**ASSERT FAILED** %s, file %s, line %d", #condition, __FILE__,     \
                                         __LINE__);                                                          \
    } while (0)
