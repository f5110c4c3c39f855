#pragma once

#include <cstdint>

namespace Quarn {
namespace CppHelpers {

/// Milliseconds of the monotonic clock (or of the source installed for tests).
/// Non-decreasing; safe to call from any thread.
std::uint64_t milliseconds();

/// Replaces the clock read by milliseconds(); nullptr restores the monotonic clock.
/// Tests install a clock they advance by hand so that timing cases are exact.
using MillisecondsSource = std::uint64_t (*)();
void setMillisecondsSource(MillisecondsSource source);

} // namespace CppHelpers
} // namespace Quarn
