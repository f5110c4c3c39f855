/*
 * Tests that Tuple bounds checks throw a Fatal carrying the assertion text instead of ending the
 * process, and tests its value semantics and size.
 */
#include "Math/Tuple.h"
#include "Math/Vector.h"

#include <gtest/gtest.h>

#include <string>

using namespace Quarn::Math;

TEST(Tuple, IndexOutsideTheComponentsThrowsTheAssertionText) {
    Tuple3i t{{1, 2, 3}};
    const Tuple4ub c{{10, 20, 30, 40}};
    for (int bad : {-1, 3, 1000}) {
        try {
            t[bad] = 7;
            FAIL() << "index " << bad << " accepted";
        } catch (const Quarn::Errors::Fatal& e) {
            std::string text = e.message();
            EXPECT_EQ(0u, text.find("**ASSERT FAILED** (i>=0) && (i<T_N), file ")) << text;
            EXPECT_NE(std::string::npos, text.find(", line ")) << text;
        }
    }
    // The const operator is bounds-checked too.
    EXPECT_THROW(c[4], Quarn::Errors::Fatal);
    // The rejected writes changed nothing.
    EXPECT_EQ(3, t[2]);
    EXPECT_EQ(40, c[3]);
}

TEST(Tuple, ValueSemantics) {
    Tuple3i a{{1, 2, 3}};
    Tuple3i b = a;
    b[0] = 9;
    EXPECT_EQ(1, a[0]);
    EXPECT_NE(a, b);
    b[0] = 1;
    EXPECT_EQ(a, b);
    // A Tuple3f holds its three floats and nothing more.
    EXPECT_EQ(3 * sizeof(float), sizeof(Tuple3f));
}
