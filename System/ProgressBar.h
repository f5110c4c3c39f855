#pragma once

#include <cstdint>
#include <cstdio>

namespace Quarn {
namespace CppHelpers {

/// A console bar for a long load: "[" at the start, up to 20 dots as a count advances to its
/// total, and "]\n" at the end. Writes to standard error unless given another stream.
class ProgressBar {
public:
    /// Writes the label (may be empty) and "[".
    explicit ProgressBar(std::int64_t total, const char* label = "", std::FILE* out = stderr);

    /// Adds the dots that bring the bar to count / total of its 20 (a count past the total
    /// fills the bar; a total of 0 or less counts as done).
    void update(std::int64_t count);
    /// Writes "]\n" (once).
    void finish();

    /// Number of dots the bar holds.
    static constexpr int s_Width = 20;

private:
    std::int64_t m_Total;
    std::FILE* m_Out;
    int m_Dots = 0;
    bool m_Finished = false;
};

} // namespace CppHelpers
} // namespace Quarn
