#include "tools/bake/FontPictures.h"
#include "tools/bake/JpegWriter.h"
#include "tools/bake/Logo.h"
#include "tools/bake/Sounds.h"
#include "tools/bake/SurfaceTextures.h"
#include <fstream>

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
        writeJpeg(dir + "/basefont.jpg", FontPictures::baseFont(), 95);
        writeJpeg(dir + "/gamefont.jpg", FontPictures::gameFont(), 95);
        Picture logo = Logo::render(1024, 256);
        Picture flat(logo.width(), logo.height(), 3);
        for (int y = 0; y < logo.height(); ++y)
            for (int x = 0; x < logo.width(); ++x) {
                float a = logo.at(x, y)[3] > 16 ? 1.0f : 0.0f;
                flat.set(x, y, mix(Colour(0.2f, 0.2f, 1.0f), logo.get(x, y), a));
            }
        writeJpeg(dir + "/logo.jpg", flat, 95);
        auto wav = [&](const char* name, const Wave& w) {
            std::vector<std::uint8_t> b = encodeWav(w);
            std::ofstream(dir + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(b.data()), b.size());
        };
        wav("throw.wav", Sounds::throwWhoosh());
        wav("collide.wav", Sounds::collideThud());
        wav("win.wav", Sounds::winFanfare());
        wav("argh.wav", Sounds::arghScream());
        wav("crack.wav", Sounds::crackBone());
        wav("ouch.wav", Sounds::ouchVoice());
        wav("silence.wav", Sounds::silence());
    } catch (const Quarn::Errors::Fatal& e) {
        std::fprintf(stderr, "%s\n", e.message());
        return 1;
    }
    return 0;
}
