#pragma once

#include "System/Fatal.h"

namespace Quarn {
namespace D3DHelpers {

/// Misuse of the effect wrapper: an uninitialised shader or parameter, an unknown name.
class FxException : public Errors::Fatal {
public:
    /// Formats the message printf-style.
    explicit FxException(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

} // namespace D3DHelpers
} // namespace Quarn
