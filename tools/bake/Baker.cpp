/*
 * Generates every game data file from code and writes it under a data folder, and renders preview
 * sheets of the same assets into another folder. bake writes textures, fonts and the logo as PNG,
 * sounds as WAV, and the character as a mesh, a JPEG skin and an animation text, in that order.
 * preview builds the same assets and composites them into grid sheets, drawing the character
 * through Preview cells. The local helpers create each file's parent folder before writing it. Any
 * failure throws Fatal, which stops the run and leaves earlier files in place.
 */
#include "tools/bake/Baker.h"

#include "tools/bake/Animations.h"
#include "tools/bake/BodyMesh.h"
#include "tools/bake/CharacterExport.h"
#include "tools/bake/FontPictures.h"
#include "tools/bake/JpegWriter.h"
#include "tools/bake/Logo.h"
#include "tools/bake/PictureFiles.h"
#include "tools/bake/Preview.h"
#include "tools/bake/SkinAtlas.h"
#include "tools/bake/Sounds.h"
#include "tools/bake/SurfaceTextures.h"

#include "System/Fatal.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace Quarn {
namespace Bake {

namespace {

// Side in pixels of each square surface texture; the preview sheet is a 3 x 2 grid of them, 1536 x
// 1024.
constexpr int s_SurfaceSize = 512;

// Creates only the parent folder of a file path, not the path itself; folders that already exist
// raise no error from create_directories.
void makeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error)
        throw Errors::Fatal("Baker - cannot create the folder of '%s': %s", path.c_str(),
                            error.message().c_str());
}

// Encodes the wave to WAV bytes in memory and writes them through writeFile, which also creates
// the folder.
void writeWave(const std::string& path, const Wave& wave) {
    std::vector<std::uint8_t> bytes = encodeWav(wave);
    writeFile(path, std::string(bytes.begin(), bytes.end()));
}

void savePng(const std::string& path, const Picture& picture) {
    makeFolder(path);
    savePicture(path, picture);
}

/// A stand-still pose check: stance feet that fall short of the ground slide.
void checkFeet(const Animations& animations) {
    // Any shortfall above 0.002 stops the bake here, before the character is exported.
    if (animations.worstReachShortfall() > 0.002f)
        throw Errors::Fatal("Baker - a standing foot misses the ground by %.4f: the gait outreaches the legs",
                            double(animations.worstReachShortfall()));
}

} // namespace

// Truncates any existing file, so each run replaces rather than appends.
void writeFile(const std::string& path, const std::string& bytes) {
    makeFolder(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the state test means that a failed open, a failed write or a failed final
    // flush all reach the throw.
    out.close();
    if (!out)
        throw Errors::Fatal("Baker - cannot write '%s'", path.c_str());
}

void Baker::bake(const std::string& dataDir) {
    const std::string d = dataDir + "/";
    savePng(d + "textures/crate.png", SurfaceTextures::crate(s_SurfaceSize));
    savePng(d + "textures/wood.png", SurfaceTextures::wood(s_SurfaceSize));
    savePng(d + "textures/rust.png", SurfaceTextures::rust(s_SurfaceSize));
    savePng(d + "textures/concrete.png", SurfaceTextures::concrete(s_SurfaceSize));
    savePng(d + "textures/ground.png", SurfaceTextures::ground(s_SurfaceSize));
    savePng(d + "textures/arrow.png", SurfaceTextures::arrow(128, 64));
    savePng(d + "textures/logo.png", Logo::render(1024, 256));
    savePng(d + "font/basefont.png", FontPictures::baseFont());
    savePng(d + "font/gamefont.png", FontPictures::gameFont());

    writeWave(d + "sounds/throw.wav", Sounds::throwWhoosh());
    writeWave(d + "sounds/collide.wav", Sounds::collideThud());
    writeWave(d + "sounds/win.wav", Sounds::winFanfare());
    writeWave(d + "sounds/argh.wav", Sounds::arghScream());
    writeWave(d + "sounds/crack.wav", Sounds::crackBone());
    writeWave(d + "sounds/ouch.wav", Sounds::ouchVoice());
    writeWave(d + "sounds/silence.wav", Sounds::silence());

    // The feet are checked before the mesh is built or saved, so a bad gait leaves no character
    // files behind.
    Skeleton skeleton = Skeleton::biped();
    Animations animations(skeleton);
    checkFeet(animations);
    BodyMesh body = BodyMesh::build(skeleton);
    Mesh::AnimatedMesh mesh = exportCharacter(skeleton, body, animations);
    // mesh.save does not go through writeFile, so its folder is made explicitly first.
    makeFolder(d + "characters/male.animesh");
    mesh.save(d + "characters/male.animesh");
    writeJpeg(d + "characters/male_casual.jpg", SkinAtlas::paint(), 92);
    writeFile(d + "characters/male_animations.txt", animations.descriptionText());
}

void Baker::preview(const std::string& dir) {
    const std::string d = dir + "/";
    // Top row holds crate, wood and rust; bottom row holds concrete, the tiled ground and the
    // arrows.
    Picture surfaces(s_SurfaceSize * 3, s_SurfaceSize * 2, 3);
    blit(surfaces, SurfaceTextures::crate(s_SurfaceSize), 0, 0);
    blit(surfaces, SurfaceTextures::wood(s_SurfaceSize), s_SurfaceSize, 0);
    blit(surfaces, SurfaceTextures::rust(s_SurfaceSize), 2 * s_SurfaceSize, 0);
    blit(surfaces, SurfaceTextures::concrete(s_SurfaceSize), 0, s_SurfaceSize);
    // The ground tiled 2 x 2 at half size shows whether its edges meet.
    Picture ground = SurfaceTextures::ground(s_SurfaceSize / 2);
    // Tile k lands at column k % 2 and row k / 2 of a 2 x 2 grid of 256-pixel tiles, filling the
    // middle bottom cell.
    for (int k = 0; k < 4; ++k)
        blit(surfaces, ground, s_SurfaceSize + (k % 2) * s_SurfaceSize / 2,
             s_SurfaceSize + (k / 2) * s_SurfaceSize / 2);
    Picture arrow = SurfaceTextures::arrow(128, 64);
    // Four 128-wide arrows side by side fill the 512-pixel third column, 200 rows down into the
    // bottom row.
    for (int k = 0; k < 4; ++k)
        blit(surfaces, arrow, 2 * s_SurfaceSize + k * 128, s_SurfaceSize + 200);
    savePng(d + "surfaces.png", surfaces);

    Picture logo = Logo::render(1024, 256);
    Picture titled(1024, 256, 3);
    // The whole 1024 x 256 sheet is filled with a flat blue before the logo is blitted over it.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 1024; ++x)
            titled.set(x, y, Colour(0.2f, 0.2f, 1.0f));
    blit(titled, logo, 0, 0);
    savePng(d + "logo.png", titled);
    savePng(d + "basefont.png", FontPictures::baseFont());
    savePng(d + "gamefont.png", FontPictures::gameFont());

    Skeleton skeleton = Skeleton::biped();
    Animations animations(skeleton);
    BodyMesh body = BodyMesh::build(skeleton);
    Picture atlas = SkinAtlas::paint();
    savePng(d + "atlas.png", atlas);
    // Triangles are counted as indices / 3, since the mesh stores plain triangle lists.
    std::printf("character: %d bones, %zu vertices, %zu triangles, %d keys, worst stance shortfall %.5f\n",
                skeleton.count(), body.vertices.size(), body.indices.size() / 3, animations.keyCount(),
                double(animations.worstReachShortfall()));

    const int cellW = 300, cellH = 420;
    const float scale = 210.0f, groundRow = 400.0f;
    // Each cell is a fresh 300 x 420 render with sky and ground colours, copied into the sheet at
    // (column * 300, row * 420); scale is pixels per unit and groundRow is the row of height zero.
    auto cell = [&](Picture& sheet, int column, int row, const Pose& pose, float yaw) {
        Preview p(cellW, cellH);
        p.clear(Colour(0.55f, 0.6f, 0.95f), Colour(0.35f, 0.55f, 0.3f));
        p.draw(skeleton, body, pose, atlas, yaw, scale, groundRow);
        blit(sheet, p.picture(), column * cellW, row * cellH);
    };
    Picture still(cellW * 4, cellH, 3);
    Pose bind(skeleton.count());
    cell(still, 0, 0, bind, 0.0f);
    cell(still, 1, 0, bind, 90.0f);
    cell(still, 2, 0, bind, 180.0f);
    cell(still, 3, 0, bind, 35.0f);
    savePng(d + "character_bind.png", still);
    // Close-ups of the head: 1000 pixels a unit, the chin near the bottom.
    Picture faces(cellW * 3, cellH, 3);
    const float yaws[] = {0.0f, 90.0f, 30.0f};
    for (int k = 0; k < 3; ++k) {
        Preview p(cellW, cellH);
        p.clear(Colour(0.55f, 0.6f, 0.95f), Colour(0.4f, 0.45f, 0.8f));
        // If draw maps height h to row groundRow - h * scale, the head centre at height 1.73 lands
        // 1730 rows above 1940, near row 210, mid-cell.
        p.draw(skeleton, body, bind, atlas, yaws[k], 1000.0f, 1940.0f);
        blit(faces, p.picture(), k * cellW, 0);
    }
    savePng(d + "character_head.png", faces);

    // Only these six named ranges get sheets; every other range is skipped.
    for (const AnimationRange& r : animations.ranges()) {
        if (r.name != "forward_run" && r.name != "rest" && r.name != "forward_walk" &&
            r.name != "stride_left" && r.name != "jump_up" && r.name != "forward_run_weapon")
            continue;
        int frames = 6;
        Picture sheet(cellW * frames, cellH * 2, 3);
        for (int f = 0; f < frames; ++f) {
            // Integer sampling of six evenly spaced keys that never reaches lastKey; for keys 10
            // to 34, the frames are 10, 14, 18, 22, 26 and 30.
            int key = r.firstKey + (r.lastKey - r.firstKey) * f / frames;
            // Each frame appears twice: side on at yaw 90 in the top row and near-front at yaw 20
            // below.
            cell(sheet, f, 0, animations.pose(key), 90.0f);
            cell(sheet, f, 1, animations.pose(key), 20.0f);
        }
        savePng(d + "anim_" + r.name + ".png", sheet);
    }
}

} // namespace Bake
} // namespace Quarn
