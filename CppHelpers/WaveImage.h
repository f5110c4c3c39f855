#pragma once

#include <cstddef>
#include <string>

namespace Quarn {
namespace CppHelpers {

/// What is wrong with the layout of a RIFF WAVE image, or "" when nothing is: the image must
/// start with "RIFF", its size and "WAVE", the RIFF chunk must fit in the image, and so must
/// every chunk that follows, up to the end of the image. The decoder sizes its buffers from the chunks' declared lengths, so
/// a damaged length would otherwise ask it for up to 4 GB.
std::string waveImageFault(const unsigned char* data, std::size_t size);

} // namespace CppHelpers
} // namespace Quarn
