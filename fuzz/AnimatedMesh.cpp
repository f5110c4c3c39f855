// Feeds arbitrary bytes to the .animesh reader. Every input must either load or be refused
// with a Fatal; one that loads must save and load again to the same bytes.
#include "Mesh/AnimatedMesh.h"
#include "Mesh/AnimatedMeshReader.h"
#include "System/Fatal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string scratchPath(const char* name) {
    // Memory-backed when available: every input is written out and read back.
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/animesh_fuzz_" + std::to_string(getpid()) + "_" + name;
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::remove(path.c_str());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void saveFresh(const Quarn::Mesh::AnimatedMesh& mesh, const std::string& path) {
    std::remove(path.c_str());
    mesh.save(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string input = scratchPath("input.animesh");
    static const std::string first = scratchPath("first.animesh");
    static const std::string second = scratchPath("second.animesh");
    writeFile(input, data, size);
    try {
        // A map that repeats a key ends the process by design; the reader alone tells such
        // inputs apart without stopping, so that the fuzzer can go on.
        Quarn::Mesh::AnimatedMesh probe;
        Quarn::Mesh::AnimatedMeshReader reader(input);
        reader.read(probe);
        if (probe.keyframes().boneNametoAnimationIndex.size() != reader.mapEntryCount())
            return 0;

        Quarn::Mesh::AnimatedMesh mesh;
        mesh.load(input);
        saveFresh(mesh, first);
        Quarn::Mesh::AnimatedMesh again;
        again.load(first);
        saveFresh(again, second);
        if (readFile(first) != readFile(second)) {
            std::fprintf(stderr, "save -> load -> save changed the bytes\n");
            std::abort();
        }
    } catch (const Quarn::Errors::Fatal&) {
    }
    return 0;
}
