/*
 * Tests the binary file streams. A fixture names one temporary file per test after the test's
 * name, deletes it on tear-down and reads it back as raw bytes. The tests check the exact
 * little-endian layout with no padding between values. They also check that a read past the end
 * fails without touching its destination and keeps failing, and that a missing file is not open
 * and reads nothing.
 */
#include "CppHelpers/BinaryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Quarn::CppHelpers::ibinstream;
using Quarn::CppHelpers::obinstream;

namespace {

class BinaryStream : public ::testing::Test {
protected:
    // The current test's name keeps the files of different tests apart.
    std::string m_Path = ::testing::TempDir() + "binary_stream_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
    void TearDown() override { std::remove(m_Path.c_str()); }

    std::vector<unsigned char> bytes() const {
        std::ifstream in(m_Path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>());
    }
};

} // namespace

TEST_F(BinaryStream, WritesRawLittleEndianBytesWithoutPadding) {
    {
        obinstream out(m_Path);
        ASSERT_TRUE(out.isOpen());
        out << std::uint32_t(0x01020304u) << std::uint8_t(0xAB) << std::int16_t(-2) << 1.0f
            << std::int32_t(-1);
    }
    // 0x01020304 is written low byte first, int16 -2 is FE FF, and the IEEE float 1.0 (0x3F800000)
    // is 00 00 80 3F. That makes 4 + 1 + 2 + 4 + 4 = 15 bytes.
    EXPECT_EQ((std::vector<unsigned char>{0x04, 0x03, 0x02, 0x01, 0xAB, 0xFE, 0xFF, 0x00, 0x00, 0x80, 0x3F,
                                          0xFF, 0xFF, 0xFF, 0xFF}),
              bytes());

    ibinstream in(m_Path);
    std::uint32_t u = 0;
    std::uint8_t b = 0;
    std::int16_t s = 0;
    float f = 0;
    std::int32_t i = 0;
    EXPECT_EQ(15u, in.remaining());
    in >> u >> b >> s;
    // The 4-, 1- and 2-byte reads leave 15 - 7 = 8 bytes.
    EXPECT_EQ(8u, in.remaining());
    in >> f >> i;
    EXPECT_TRUE(in.good());
    EXPECT_EQ(0u, in.remaining());
    EXPECT_EQ(0x01020304u, u);
    EXPECT_EQ(0xAB, b);
    EXPECT_EQ(-2, s);
    EXPECT_EQ(1.0f, f);
    EXPECT_EQ(-1, i);
}

TEST_F(BinaryStream, ShortReadFailsAndLeavesTheDestinationUnchanged) {
    {
        obinstream out(m_Path);
        out << std::uint16_t(0x1234);
    }
    ibinstream in(m_Path);
    std::uint32_t wide = 0xDEADBEEFu;
    in >> wide;
    EXPECT_FALSE(in.good());
    // The failed 4-byte read from a 2-byte file keeps the old value, yet remaining() shows the two
    // bytes were consumed.
    EXPECT_EQ(0xDEADBEEFu, wide);
    EXPECT_EQ(0u, in.remaining());
    std::uint16_t narrow = 7;
    in >> narrow; // the stream stays failed
    EXPECT_EQ(7, narrow);

    char block[4] = {'a', 'b', 'c', 'd'};
    ibinstream again(m_Path);
    // A fresh stream on the same 2-byte file reports the short block read by returning false and
    // leaves the buffer as it was.
    EXPECT_FALSE(again.readBytes(block, 4));
    EXPECT_EQ(std::string("abcd"), std::string(block, 4));
}

TEST_F(BinaryStream, MissingFileIsNotOpenAndReadsNothing) {
    ibinstream in(m_Path + ".missing");
    EXPECT_FALSE(in.isOpen());
    EXPECT_EQ(0u, in.remaining());
    int value = 5;
    in >> value;
    EXPECT_EQ(5, value);
}
