#pragma once

#include <fstream>
#include <string>

namespace Quarn {
namespace CppHelpers {

/// An input file opened for binary reading. Construction throws Fatal
/// "Quarn::CppHelpers::FileStream - cannot open '<name>'" when the file cannot be opened, so
/// a FileStream that exists is always open.
class FileStream : public std::ifstream {
public:
    explicit FileStream(const std::string& fileName);

    /// The name the stream was opened with, for error messages.
    const std::string& fileName() const { return m_FileName; }

private:
    std::string m_FileName;
};

} // namespace CppHelpers
} // namespace Quarn
