/*
 * Tokenises the text of a Doom 3 map or proc file held in memory, tracking the line number for
 * error messages. scan reads one token after skipSpaceAndComments and records whether it was
 * quoted. next, expect, readString, readFloat and readInt consume tokens through scan, and peekIs
 * scans and then restores the position. Quoted tokens never match words or braces, so a quoted "{"
 * is data.
 */
#include "Mesh/MeshFormat_Doom3Lexer.h"

#include "System/Fatal.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Quarn {
namespace Mesh {

namespace {

bool isPunctuation(char c) {
    return c == '{' || c == '}' || c == '(' || c == ')';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

MeshFormat_Doom3Lexer::MeshFormat_Doom3Lexer(std::string text, const char* reader, const char* fileName)
    : m_Text(std::move(text)), m_Reader(reader), m_FileName(fileName) {}

std::string MeshFormat_Doom3Lexer::readFile(const char* reader, const char* fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open())
        throw Errors::Fatal("%s - cannot open file '%s'", reader, fileName);
    std::ostringstream content;
    content << in.rdbuf();
    // Only badbit counts as a failed read; reaching the end of the file sets eof and fail, which
    // are accepted.
    if (in.bad())
        throw Errors::Fatal("%s - cannot read file '%s'", reader, fileName);
    return content.str();
}

void MeshFormat_Doom3Lexer::fail(const std::string& what) const {
    throw Errors::Fatal("%s - error in file\n  file '%s', line %d: %s", m_Reader, m_FileName, m_Line,
                        what.c_str());
}

void MeshFormat_Doom3Lexer::skipSpaceAndComments() {
    const std::size_t n = m_Text.size();
    while (m_Position < n) {
        const char c = m_Text[m_Position];
        if (isSpace(c)) {
            // Newlines are counted here, inside block comments and inside strings, so m_Line stays
            // right for fail.
            m_Line += c == '\n';
            ++m_Position;
        } else if (c == '/' && m_Position + 1 < n && m_Text[m_Position + 1] == '/') {
            while (m_Position < n && m_Text[m_Position] != '\n')
                ++m_Position;
        } else if (c == '/' && m_Position + 1 < n && m_Text[m_Position + 1] == '*') {
            const std::size_t close = m_Text.find("*/", m_Position + 2);
            if (close == std::string::npos)
                fail("comment not closed");
            for (; m_Position < close + 2; ++m_Position)
                m_Line += m_Text[m_Position] == '\n';
        } else {
            return;
        }
    }
}

bool MeshFormat_Doom3Lexer::scan() {
    skipSpaceAndComments();
    const std::size_t n = m_Text.size();
    if (m_Position >= n)
        return false;
    const char c = m_Text[m_Position];
    m_Quoted = c == '"';
    if (m_Quoted) {
        const std::size_t close = m_Text.find('"', m_Position + 1);
        if (close == std::string::npos)
            fail("string not closed");
        // The token excludes both quotes. There is no escape, so a string ends at the next quote.
        m_Token.assign(m_Text, m_Position + 1, close - m_Position - 1);
        for (char s : m_Token)
            m_Line += s == '\n';
        m_Position = close + 1;
    } else if (isPunctuation(c)) {
        m_Token.assign(1, c);
        ++m_Position;
    } else {
        std::size_t end = m_Position;
        // A word stops at whitespace, punctuation or a quote, so a"b" gives the word a and then
        // the string b.
        while (end < n && !isSpace(m_Text[end]) && !isPunctuation(m_Text[end]) && m_Text[end] != '"')
            ++end;
        m_Token.assign(m_Text, m_Position, end - m_Position);
        m_Position = end;
    }
    return true;
}

bool MeshFormat_Doom3Lexer::atEnd() {
    skipSpaceAndComments();
    return m_Position >= m_Text.size();
}

std::string MeshFormat_Doom3Lexer::next() {
    if (!scan())
        fail("unexpected end of file");
    return m_Token;
}

bool MeshFormat_Doom3Lexer::peekIs(const char* token) {
    // Only position and line are restored. peekIs can still throw through scan on an unclosed
    // string or comment.
    const std::size_t position = m_Position;
    const int line = m_Line;
    const bool found = scan() && !m_Quoted && m_Token == token;
    m_Position = position;
    m_Line = line;
    return found;
}

void MeshFormat_Doom3Lexer::expect(const char* token) {
    const std::string got = next();
    if (m_Quoted || got != token)
        fail("expected '" + std::string(token) + "', found '" + got + "'");
}

std::string MeshFormat_Doom3Lexer::readString() {
    std::string got = next();
    if (!m_Quoted)
        fail("expected a quoted string, found '" + got + "'");
    return got;
}

float MeshFormat_Doom3Lexer::readFloat() {
    const std::string got = next();
    char* end = nullptr;
    const float value = std::strtof(got.c_str(), &end);
    // Quoted tokens, trailing characters and non-finite values are rejected, including "inf",
    // "nan" and literals that overflow to infinity in strtof.
    if (m_Quoted || got.empty() || *end != '\0' || !std::isfinite(value))
        fail("expected a number, found '" + got + "'");
    return value;
}

std::int32_t MeshFormat_Doom3Lexer::readInt() {
    const std::string got = next();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(got.c_str(), &end, 10);
    // long may be wider than 32 bits, so the explicit range check is needed besides ERANGE;
    // "2147483648" fails it on such platforms.
    if (m_Quoted || got.empty() || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        fail("expected a whole number, found '" + got + "'");
    return static_cast<std::int32_t>(value);
}

void MeshFormat_Doom3Lexer::skipBlock() {
    expect("{");
    // Depth counts only unquoted braces: for { a { "}" } } it goes 1, 2, 2, 1, 0. A missing } runs
    // into end of file and fails.
    for (long depth = 1; depth > 0;) {
        const std::string got = next();
        if (!m_Quoted)
            depth += got == "{" ? 1 : got == "}" ? -1 : 0;
    }
}

} // namespace Mesh
} // namespace Quarn
