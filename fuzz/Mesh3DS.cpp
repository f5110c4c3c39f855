// Feeds arbitrary bytes to the mesh loader as a ".3ds" file.
#include "MeshFuzzLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return MeshFuzz::loadBytes("3ds", data, size);
}
