#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace QuarnTest {

/// A FILE* the code under test logs to, whose text the test reads back.
class CapturedLog {
public:
    CapturedLog() { m_File = open_memstream(&m_Buffer, &m_Size); }
    ~CapturedLog() {
        std::fclose(m_File);
        std::free(m_Buffer);
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::FILE* file() { return m_File; }
    std::string text() {
        std::fflush(m_File);
        return std::string(m_Buffer, m_Size);
    }

private:
    std::FILE* m_File = nullptr;
    char* m_Buffer = nullptr;
    std::size_t m_Size = 0;
};

} // namespace QuarnTest
