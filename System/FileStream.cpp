/*
 * Opens a named file for binary reading, throws Fatal at construction when it cannot, and keeps
 * the name for messages.
 */
#include "System/FileStream.h"

#include "System/Fatal.h"

namespace Quarn {
namespace CppHelpers {

FileStream::FileStream(const std::string& fileName)
    : std::ifstream(fileName, std::ios::in | std::ios::binary), m_FileName(fileName) {
    if (!is_open())
        throw Errors::Fatal("Quarn::CppHelpers::FileStream - cannot open '%s'", fileName.c_str());
}

} // namespace CppHelpers
} // namespace Quarn
