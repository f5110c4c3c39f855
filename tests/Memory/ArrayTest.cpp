/*
 * Checks that Array and Array2D report misuse through a Fatal with fixed text, copy deeply, build
 * and destroy their elements with the block, and lay 2D elements out row by row. fatalText runs an
 * action and returns the Fatal's message. reports then checks that message against the shape
 * "Memory::Array - <what>, file ..., line <digits>". Counted keeps a shared static tally of live
 * objects, so each test that uses it must end with that tally back at zero.
 */
#include "Memory/Array.h"
#include "Memory/Array2D.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using Quarn::Errors::Fatal;
using Quarn::Memory::Array;
using Quarn::Memory::Array2D;

namespace {

// The text of the Fatal the action throws, or "" when it throws nothing.
std::string fatalText(const std::function<void()>& action) {
    // Only a Fatal is caught. Any other exception leaves this function and fails the running test.
    try {
        action();
    } catch (const Fatal& e) {
        return e.message();
    }
    // An empty result never matches in reports, because it cannot start with the expected head.
    return "";
}

// "Memory::Array - <what>, file <.../Array.h or Array2D.h>, line <number>"
::testing::AssertionResult reports(const std::string& text, const char* what) {
    const std::string head = std::string("Memory::Array - ") + what + ", file ";
    std::size_t file = text.find("Array");
    // rfind takes the last ", line " in the message, and line + 7 skips those seven characters.
    std::size_t line = text.rfind(", line ");
    bool matches = text.compare(0, head.size(), head) == 0 && file != std::string::npos &&
                   line != std::string::npos && line + 7 < text.size() &&
                   text.find_first_not_of("0123456789", line + 7) == std::string::npos;
    if (matches)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected \"" << what << "\", got \"" << text << "\"";
}

// Both the default and copy constructors count, so copies made inside an array are tallied too.
// Assignment creates no object and leaves the tally alone.
struct Counted {
    static int s_Live;
    Counted() { ++s_Live; }
    Counted(const Counted&) { ++s_Live; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --s_Live; }
};
int Counted::s_Live = 0;

} // namespace

TEST(Array, MisuseIsReportedWithTheRightText) {
    Array<int> empty;
    Array<int> three(3);
    Array<int> failed;
    struct Case {
        const char* name;
        std::function<void()> action;
        const char* message;
    } cases[] = {
        {"index into empty", [&] { empty[0] = 1; }, "access violation"},
        {"negative index into empty checks null first", [&] { (void)empty[-1]; }, "access violation"},
        {"index -1", [&] { (void)three[-1]; }, "access out of bounds"},
        {"index == length", [&] { (void)three[3]; }, "access out of bounds"},
        {"allocate twice", [&] { three.allocate(5); }, "array already initialized"},
        {"negative count", [&] { failed.allocate(-4); }, "allocation failed"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(reports(fatalText(c.action), c.message)) << c.name;
    // The failed calls changed nothing: three keeps its size, and the negative count leaves failed
    // unallocated.
    EXPECT_EQ(3, three.size());
    EXPECT_TRUE(failed.empty());
}

TEST(Array, FillEraseAndReallocate) {
    Array<int> a(4);
    a.fill(7);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(7, a[i]);
    // Writing through the copy leaves a unchanged, so copying duplicates the block rather than
    // sharing it.
    Array<int> copy = a;
    copy[0] = 1;
    EXPECT_EQ(7, a[0]);
    a.erase();
    EXPECT_EQ(0, a.size());
    // After erase, indexing reports the same null error as a default-constructed array.
    EXPECT_TRUE(reports(fatalText([&] { (void)a[0]; }), "access violation"));
    a.allocate(2);
    EXPECT_EQ(2, a.size());
}

TEST(Array, ElementsAreConstructedAndDestroyedWithTheBlock) {
    {
        Array<Counted> a(5);
        EXPECT_EQ(5, Counted::s_Live);
        a.erase();
        EXPECT_EQ(0, Counted::s_Live);
        a.allocate(2);
        Array2D<Counted> b(3, 2);
        // That is 2 from a plus 3 x 2 = 6 from b, giving 8.
        EXPECT_EQ(8, Counted::s_Live);
    }
    // Leaving the scope destroys both blocks, which brings the tally back to zero.
    EXPECT_EQ(0, Counted::s_Live);
}

TEST(Array2D, ElementIJLivesAtColumnPlusRowTimesWidth) {
    Array2D<int> a(3, 2);
    EXPECT_EQ(3, a.xsize());
    EXPECT_EQ(2, a.ysize());
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            a.at(i, j) = 10 * j + i;
    // Element (i, j) is stored at i + 3 * j. For example (2, 1) sits at index 5 and holds 10 * 1 +
    // 2 = 12.
    const int expected[] = {0, 1, 2, 10, 11, 12};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(expected[k], a.data()[k]);
}

TEST(Array2D, ColumnAndRowAreCheckedBeforeTheLinearIndex) {
    Array2D<int> a(3, 2);
    Array2D<int> empty;
    const struct {
        int i, j;
        const char* message;
    } cases[] = {
        {3, 0, "access out of bounds"}, // linear index 3 is inside the block
        {0, 2, "access out of bounds"},
        {-1, 1, "access out of bounds"},
        {2, -1, "access out of bounds"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(reports(fatalText([&] { (void)a.at(c.i, c.j); }), c.message)) << c.i << ", " << c.j;
    EXPECT_TRUE(reports(fatalText([&] { (void)empty.at(5, 5); }), "access violation"));
    EXPECT_NO_THROW(a.at(2, 1));
}

TEST(Array2D, SizesThatCannotBeCountedFailInsteadOfWrapping) {
    // 65536 * 65536 = 2^32 wraps a 32-bit int to 0, and 2 * 2^30 = 2^31 exceeds INT_MAX. Negative
    // sides are rejected as well. Each case must fail and leave the array empty.
    const struct { int x, y; } cases[] = {{65536, 65536}, {-1, 10}, {10, -1}, {2, 1 << 30}};
    for (const auto& c : cases) {
        Array2D<unsigned char> a;
        EXPECT_TRUE(reports(fatalText([&] { a.allocate(c.x, c.y); }), "allocation failed"))
            << c.x << " x " << c.y;
        EXPECT_TRUE(a.empty());
        EXPECT_EQ(0, a.xsize());
    }
    Array2D<unsigned char> allocated(2, 2);
    // The already-initialized check comes before the size check, so an invalid size on an
    // allocated array still reports that error.
    EXPECT_TRUE(reports(fatalText([&] { allocated.allocate(-1, 2); }), "array already initialized"));
}
