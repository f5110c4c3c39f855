#include "System/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace Quarn {
namespace Errors {

void assertionFailed(const char* condition, const char* file, int line) noexcept {
    std::fprintf(stderr, "**ASSERT FAILED** %s, file %s, line %d\n", condition, file, line);
    std::fflush(stderr);
    std::fflush(stdout);
    // _Exit rather than exit: the other thread may still be using what static destructors
    // would tear down, and an assertion must end the process, not crash it differently.
    std::_Exit(-1);
}

} // namespace Errors
} // namespace Quarn
