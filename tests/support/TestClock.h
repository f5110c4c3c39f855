#pragma once

#include <cstdint>

namespace QuarnTest {

/// Replaces the millisecond clock for the lifetime of the object with one that moves only
/// when the test advances it. Restores the real clock on destruction.
class TestClock {
public:
    explicit TestClock(std::uint64_t start = 1000000);
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void advance(std::uint64_t ms);
    void set(std::uint64_t ms);
    std::uint64_t now() const;
};

} // namespace QuarnTest
