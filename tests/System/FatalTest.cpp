/*
 * Tests Fatal's printf-style message, its length cap and the caller annotation, together with the
 * two assertion forms. One form prints and ends the process with status 255; the other throws a
 * Fatal that carries the same prefix.
 */
#include "System/Fatal.h"
#include "System/Assert.h"

#include <gtest/gtest.h>

#include <string>

using Quarn::Errors::Fatal;

TEST(Fatal, FormatsLikePrintf) {
    Fatal e("Error %s (line %d, file %s)", "Call()", 12, "a.cpp");
    EXPECT_STREQ("Error Call() (line 12, file a.cpp)", e.message());
    EXPECT_STREQ(e.message(), e.what());
}

TEST(Fatal, LongMessageIsCutAt1023Characters) {
    std::string huge(5000, 'x');
    Fatal e("%s", huge.c_str());
    // The message is cut rather than refused: 5000 characters go in and 1023 come out.
    EXPECT_EQ(1023u, std::string(e.message()).size());
}

TEST(Fatal, CallerAnnotationAppendsPosition) {
    try {
        try {
            throw Fatal("inner");
        } catch (const Fatal& e) {
            QUARN_RETHROW_AS_CALLER(e);
        }
    } catch (const Fatal& e) {
        std::string text = e.message();
        EXPECT_EQ(0u, text.find("inner\n  [caller] file "));
        EXPECT_NE(std::string::npos, text.find(", line "));
    }
}

TEST(AssertDeathTest, FailedAssertionPrintsAndExitsMinusOne) {
    // Status 255 is the low byte of -1; the pattern escapes * and + because it is a regular
    // expression.
    EXPECT_EXIT(QUARN_ASSERT(1 + 1 == 3), ::testing::ExitedWithCode(255),
                "\\*\\*ASSERT FAILED\\*\\* 1 \\+ 1 == 3, file .*FatalTest.cpp, line [0-9]+\n");
}

TEST(Assert, ThrowingFormCarriesTheSamePrefix) {
    try {
        QUARN_ASSERT_THROW(2 < 1);
        FAIL() << "no throw";
    } catch (const Fatal& e) {
        // rfind from position 0 can only match at the start, so this is a starts-with test.
        EXPECT_EQ(0, std::string(e.message()).rfind("**ASSERT FAILED** 2 < 1, file ", 0));
    }
}
