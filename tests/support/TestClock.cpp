/*
 * Swaps the engine's millisecond source for a shared atomic counter that moves only through set
 * and advance, and clears the source again when the object is destroyed.
 */
#include "support/TestClock.h"

#include "System/Clock.h"

#include <atomic>

namespace QuarnTest {

namespace {
std::atomic<std::uint64_t> s_Now{0};
std::uint64_t readTestClock() { return s_Now.load(); }
} // namespace

TestClock::TestClock(std::uint64_t start) {
    s_Now = start;
    Quarn::CppHelpers::setMillisecondsSource(&readTestClock);
}
TestClock::~TestClock() { Quarn::CppHelpers::setMillisecondsSource(nullptr); }
void TestClock::advance(std::uint64_t ms) { s_Now += ms; }
void TestClock::set(std::uint64_t ms) { s_Now = ms; }
std::uint64_t TestClock::now() const { return s_Now.load(); }

} // namespace QuarnTest
