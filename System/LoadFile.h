#pragma once

#include <string>

namespace Quarn {
namespace CppHelpers {

/// The whole content of a text file. Throws Fatal "[loadFileIntoString] - file '<name>' not
/// found" when the file cannot be opened; an empty file gives an empty string.
std::string loadFileIntoString(const std::string& fileName);

} // namespace CppHelpers
} // namespace Quarn
