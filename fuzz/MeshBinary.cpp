// Feeds arbitrary bytes to the mesh loader as a ".mesh" file.
#include "MeshFuzzLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return MeshFuzz::loadBytes("mesh", data, size);
}
