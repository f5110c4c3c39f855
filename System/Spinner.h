#pragma once

#include <cstdio>

namespace Quarn {
namespace CppHelpers {

/// A one-character console spinner for work of unknown length: each step shows the next of
/// "/-\|" in place. Writes to standard error unless given another stream.
class Spinner {
public:
    explicit Spinner(std::FILE* out = stderr);

    /// Writes the next character followed by a backspace, so that the next step overwrites it.
    void step();

private:
    std::FILE* m_Out;
    int m_Index = 0;
};

} // namespace CppHelpers
} // namespace Quarn
