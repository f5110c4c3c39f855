#include "tools/bake/JpegWriter.h"
#include "tools/bake/SurfaceTextures.h"

#include "System/Fatal.h"

#include <cstdio>
#include <string>

using namespace Quarn::Bake;

int main(int argc, char** argv) {
    try {
        std::string dir = argc > 1 ? argv[1] : ".";
        writeJpeg(dir + "/crate.jpg", SurfaceTextures::crate(512), 92);
        writeJpeg(dir + "/wood.jpg", SurfaceTextures::wood(512), 92);
        writeJpeg(dir + "/rust.jpg", SurfaceTextures::rust(512), 92);
        writeJpeg(dir + "/concrete.jpg", SurfaceTextures::concrete(512), 92);
        writeJpeg(dir + "/ground.jpg", SurfaceTextures::ground(512), 92);
        writeJpeg(dir + "/arrow.jpg", SurfaceTextures::arrow(128, 64), 92);
    } catch (const Quarn::Errors::Fatal& e) {
        std::fprintf(stderr, "%s\n", e.message());
        return 1;
    }
    return 0;
}
