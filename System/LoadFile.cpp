/*
 * Reads a whole file in text mode into a string through stream-buffer iterators, and throws Fatal
 * when the file cannot be opened.
 */
#include "System/LoadFile.h"

#include "System/Fatal.h"

#include <fstream>
#include <iterator>

namespace Quarn {
namespace CppHelpers {

std::string loadFileIntoString(const std::string& fileName) {
    std::ifstream file(fileName);
    if (!file.is_open())
        throw Errors::Fatal("[loadFileIntoString] - file '%s' not found", fileName.c_str());
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace CppHelpers
} // namespace Quarn
