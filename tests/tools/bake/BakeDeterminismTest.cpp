/*
 * Bakes the game's data twice into separate scratch folders and checks that every listed output is
 * non-empty, byte-identical across the two runs and identical to the build's own bake under data/.
 * A second test puts a plain file where a folder is needed and expects a Fatal error that names
 * it.
 */
#include "BakedData.h"

#include "tools/bake/Baker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Baker, WritesTheSameBytesOnEveryRun) {
    // The process id keeps concurrent runs from sharing a folder, and removing it first clears
    // anything an earlier aborted run left behind.
    fs::path scratch = fs::temp_directory_path() / ("bake-twice-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    Quarn::Bake::Baker::bake((scratch / "a").string());
    Quarn::Bake::Baker::bake((scratch / "b").string());
    // Every file the game reads.
    for (const char* relative :
         {"characters/male.animesh", "characters/male_casual.jpg", "characters/male_animations.txt",
          "textures/crate.png", "textures/wood.png", "textures/rust.png", "textures/concrete.png",
          "textures/ground.png", "textures/arrow.png", "textures/logo.png", "font/basefont.png",
          "font/gamefont.png", "sounds/throw.wav", "sounds/collide.wav", "sounds/win.wav", "sounds/argh.wav",
          "sounds/crack.wav", "sounds/ouch.wav", "sounds/silence.wav"}) {
        std::string first = bytesOf(scratch / "a" / relative);
        EXPECT_FALSE(first.empty()) << relative;
        EXPECT_EQ(first, bytesOf(scratch / "b" / relative)) << relative << " differs between two runs";
        // The build's own bake (another process) made the same file too.
        EXPECT_EQ(first, bytesOf(fs::path(BakeTest::dataPath(relative)))) << relative;
    }
    fs::remove_all(scratch);
}

TEST(Baker, ReportsAFolderItCannotWrite) {
    fs::path scratch = fs::temp_directory_path() / ("bake-blocked-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    // A regular file named textures stops the bake from creating that subfolder.
    std::ofstream(scratch / "textures") << "a file where a folder should be";
    try {
        Quarn::Bake::Baker::bake(scratch.string());
        // Reached only if bake returned without throwing.
        ADD_FAILURE() << "baking over a file succeeded";
    } catch (const Quarn::Errors::Fatal& e) {
        // The message has to name the blocked folder so the cause can be found.
        EXPECT_NE(std::string(e.message()).find("textures"), std::string::npos) << e.message();
    }
    fs::remove_all(scratch);
}

} // namespace
