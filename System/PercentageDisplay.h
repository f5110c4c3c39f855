#pragma once

#include <cstdint>
#include <cstdio>

namespace Quarn {
namespace CppHelpers {

/// A console line that shows how far a long task is and how long it still needs,
/// "12.34%\t (00:01:05 left)", rewritten in place (the cursor moves back up onto it), and a
/// closing "done in 00:02:10." line. Writes to standard error unless given another stream.
class PercentageDisplay {
public:
    /// Starts the clock now; writes nothing yet.
    explicit PercentageDisplay(std::FILE* out = stderr);

    /// Shows the percentage (0 to 100) when it grew by more than 0.1 and more than 100 ms
    /// passed since the last line shown; the time left is extrapolated linearly from the
    /// progress since that last line.
    void update(float percentage);
    /// Writes the closing line with the time since the start, over the percentage line.
    void finish();

private:
    void moveOntoShownLine();

    std::FILE* m_Out;
    std::uint64_t m_Start;
    std::uint64_t m_LastTime;
    float m_LastPercentage = 0.0f;
    bool m_LineShown = false;
};

} // namespace CppHelpers
} // namespace Quarn
