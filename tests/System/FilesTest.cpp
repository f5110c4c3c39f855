/*
 * Tests loadFileIntoString and FileStream on files in gtest's temporary directory, one path per
 * test, removed in TearDown. The contents cover empty, binary and large files, and the tests check
 * the exact messages for a missing file.
 */
#include "System/Fatal.h"
#include "System/FileStream.h"
#include "System/LoadFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

using namespace Quarn::CppHelpers;
using Quarn::Errors::Fatal;

namespace {

class Files : public ::testing::Test {
protected:
    // Named after the running test so that no two tests share a file.
    std::string m_Path = ::testing::TempDir() + "files_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    void write(const std::string& content) {
        // Binary mode keeps "\r\n" and NUL bytes exactly as written.
        std::ofstream out(m_Path, std::ios::binary);
        out << content;
    }
    void TearDown() override { std::remove(m_Path.c_str()); }
};

} // namespace

TEST_F(Files, LoadFileIntoStringReturnsTheWholeContent) {
    // The empty string, an embedded NUL (length must not stop at it) and 100000 bytes, each
    // rewritten into the same file in turn.
    const std::string cases[] = {"", "rest\nforward_run\n", std::string("a\0b", 3), std::string(100000, 'x')};
    for (const std::string& content : cases) {
        write(content);
        EXPECT_EQ(content, loadFileIntoString(m_Path)) << content.size() << " bytes";
    }
}

TEST_F(Files, LoadFileIntoStringOfMissingFileNamesIt) {
    std::string missing = m_Path + ".missing";
    try {
        loadFileIntoString(missing);
        FAIL() << "no throw";
    } catch (const Fatal& e) {
        EXPECT_EQ("[loadFileIntoString] - file '" + missing + "' not found", e.message());
    }
}

TEST_F(Files, FileStreamReadsBinaryOrNamesTheMissingFile) {
    write(std::string("\r\n\0\xff", 4));
    FileStream in(m_Path);
    char bytes[5] = {};
    // Asking for 5 bytes of a 4-byte file: gcount shows the short read, and the \r\n pair comes
    // back untranslated.
    in.read(bytes, 5);
    EXPECT_EQ(4, in.gcount());
    EXPECT_EQ(std::string("\r\n\0\xff", 4), std::string(bytes, 4));
    EXPECT_EQ(m_Path, in.fileName());

    std::string missing = m_Path + ".missing";
    try {
        FileStream none(missing);
        FAIL() << "no throw";
    } catch (const Fatal& e) {
        EXPECT_EQ("Quarn::CppHelpers::FileStream - cannot open '" + missing + "'", e.message());
    }
}
