#pragma once

#include <exception>

namespace Quarn {
namespace Errors {

/// The exception of the whole program: one formatted text of at most 1023 characters,
/// held in a fixed buffer so that throwing never allocates. Longer texts are cut.
class Fatal : public std::exception {
public:
    /// Formats the message printf-style (format checked by the compiler).
    explicit Fatal(const char* format, ...) __attribute__((format(printf, 2, 3)));

    /// The formatted text.
    const char* message() const noexcept { return m_Message; }
    const char* what() const noexcept override { return m_Message; }

protected:
    Fatal() noexcept { m_Message[0] = '\0'; }
    /// For derived types that format with a va_list of their own.
    void setMessage(const char* format, __builtin_va_list args) noexcept;

private:
    static constexpr int s_Capacity = 1024;
    char m_Message[s_Capacity];
};

} // namespace Errors
} // namespace Quarn

/// Rethrows a caught Fatal with the current source position appended, so that a layer
/// can name itself in the report: "<inner>\n  [caller] file <file>, line <line>".
#define QUARN_RETHROW_AS_CALLER(e)                                                                           \
    throw ::Quarn::Errors::Fatal("%s\n  [caller] file %s, line %d", (e).message(), __FILE__, __LINE__)
