#pragma once

#include "System/Fatal.h"

namespace Quarn {
namespace D3DHelpers {

/// A graphics-device or effect call that returned a failure code. The text names the call,
/// the source line and the file: "Error <call> (line <n>, file <f>)"; effect compilation
/// adds the compiler's text: "Error <call> '<text>' (line <n>, file <f>)".
class D3DException : public Errors::Fatal {
public:
    /// Formats the message printf-style.
    explicit D3DException(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

} // namespace D3DHelpers
} // namespace Quarn

/// Runs a device call; a failure code throws D3DException naming the call as written.
#define QUARN_D3D_CHECK(call) QUARN_D3D_CHECK_AS(call, #call)

/// Runs a device call; a failure code throws D3DException naming it with `text`.
#define QUARN_D3D_CHECK_AS(call, text)                                                                       \
    do {                                                                                                     \
        if (::Quarn::Platform::FAILED(call))                                                                 \
            throw ::Quarn::D3DHelpers::D3DException("Error %s (line %d, file %s)", text, __LINE__,           \
                                                    __FILE__);                                               \
    } while (0)
