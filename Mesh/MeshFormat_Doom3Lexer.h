#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Quarn {
namespace Mesh {

/// Splits the text of a Doom 3 map or proc file into tokens: quoted strings, the
/// punctuation { } ( ), and words or numbers; // and /* */ comments are skipped. Every
/// problem throws Fatal "<reader> - error in file" with a second line naming the file, the
/// line and what was wrong.
class MeshFormat_Doom3Lexer {
public:
    /// reader is the "Class::load" text that starts error messages.
    MeshFormat_Doom3Lexer(std::string text, const char* reader, const char* fileName);

    /// The whole content of a file; an unopenable file throws "<reader> - cannot open file '%s'".
    static std::string readFile(const char* reader, const char* fileName);

    /// True when only whitespace and comments are left.
    bool atEnd();
    /// The next token (quoted strings without their quotes); the end of the text is an error.
    std::string next();
    /// Whether the next token is exactly the unquoted word or punctuation `token` (nothing consumed).
    bool peekIs(const char* token);
    /// Consumes the next token, which must be the unquoted `token`.
    void expect(const char* token);
    /// A quoted string.
    std::string readString();
    /// A finite number.
    float readFloat();
    /// A whole number within 32 bits.
    std::int32_t readInt();
    /// Consumes "{" and everything up to its matching "}" (no recursion, any depth).
    void skipBlock();

    /// Bytes consumed so far, and the size of the text: for progress displays.
    std::size_t position() const { return m_Position; }
    std::size_t size() const { return m_Text.size(); }
    /// Bytes not consumed yet: a bound on how many items a count read from the file can name.
    std::size_t remaining() const { return m_Text.size() - m_Position; }

    /// Throws the reader's "error in file" naming the file, the current line and `what`.
    [[noreturn]] void fail(const std::string& what) const;

private:
    void skipSpaceAndComments();
    /// Reads one token into m_Token / m_Quoted; false at the end of the text.
    bool scan();

    std::string m_Text;
    const char* m_Reader;
    const char* m_FileName;
    std::size_t m_Position = 0;
    int m_Line = 1;
    std::string m_Token;
    bool m_Quoted = false;
};

} // namespace Mesh
} // namespace Quarn
