/*
 * Checks the application icon at each size Icon::sizes lists. A rendered tile must be a square
 * RGBA picture with clear corners and a fully opaque centre that shows yellow and wood-coloured
 * pixels. Baking must write one PNG per size into a size-named apps folder, byte-identical across
 * runs and equal to a fresh render once loaded. Each test gets its own Scratch folder, and a file
 * that blocks a size folder must raise a Fatal that names it.
 */
#include "tools/bake/Icon.h"
#include "tools/bake/PictureFiles.h"

#include "System/Fatal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;
using Quarn::Bake::Icon;
using Quarn::Bake::Picture;

namespace {

/// A fresh folder for one test, removed with its content.
struct Scratch {
    // The process id separates concurrent runs, but every Scratch in one process gets the same
    // path, so two must never exist at once.
    fs::path path = fs::temp_directory_path() / ("bake-icons-" + std::to_string(::getpid()));
    Scratch() {
        // Removing before creating clears anything an earlier aborted run left behind.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
};

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Share of the pixels in a centred square of half the icon's edge that pass a test.
template <typename T_Test> float centreShare(const Picture& icon, T_Test test) {
    // For a 48 px icon the square spans columns and rows 12 to 35, which is 24 × 24 = 576 pixels.
    const int from = icon.width() / 4, to = icon.width() * 3 / 4;
    int hits = 0;
    for (int y = from; y < to; ++y)
        for (int x = from; x < to; ++x)
            hits += test(icon.at(x, y)) ? 1 : 0;
    return hits / float((to - from) * (to - from));
}

TEST(Icon, EverySizeIsTheSameOpaqueTileOnATransparentGround) {
    for (int size : Icon::sizes()) {
        const Picture icon = Icon::render(size);
        ASSERT_EQ(icon.width(), size);
        ASSERT_EQ(icon.height(), size);
        ASSERT_EQ(icon.channels(), 4);
        // The rounded corners leave the picture's corners clear; the tile fills the middle.
        for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
            EXPECT_EQ(icon.at(x, y)[3], 0) << size << " px, corner " << x << "," << y;
        // Exact equality with 1.0 requires every centre pixel to have full alpha.
        EXPECT_EQ(centreShare(icon, [](const std::uint8_t* p) { return p[3] == 255; }), 1.0f) << size;
        // The title's yellow letter and the crate's brown wood both show in the middle.
        const float yellow =
            centreShare(icon, [](const std::uint8_t* p) { return p[0] > 200 && p[1] > 150 && p[2] < 90; });
        const float wood = centreShare(icon, [](const std::uint8_t* p) {
            // Wood is recognised as red above green above blue, with moderate red and little blue.
            return p[0] > p[1] && p[1] > p[2] && p[0] > 90 && p[0] < 220 && p[2] < 110;
        });
        EXPECT_GT(yellow, 0.15f) << size << " px: no letter in the middle";
        EXPECT_GT(wood, 0.15f) << size << " px: no crate in the middle";
    }
}

TEST(Icon, BakesTheHicolorLayoutWithTheSameBytesOnEveryRun) {
    Scratch scratch;
    Icon::bake(scratch.file("a"), "org.example.Game");
    Icon::bake(scratch.file("b"), "org.example.Game");
    for (int size : Icon::sizes()) {
        const std::string relative =
            std::to_string(size) + "x" + std::to_string(size) + "/apps/org.example.Game.png";
        const std::string first = bytesOf(fs::path(scratch.file("a")) / relative);
        ASSERT_FALSE(first.empty()) << relative;
        EXPECT_EQ(first, bytesOf(fs::path(scratch.file("b")) / relative))
            << relative << " differs between runs";
        const Picture loaded = Quarn::Bake::loadPicture((fs::path(scratch.file("a")) / relative).string());
        // Loading the written file and comparing its bytes with a fresh render shows that the PNG
        // holds the picture without loss.
        EXPECT_EQ(loaded.bytes(), Icon::render(size).bytes()) << relative;
    }
}

TEST(Icon, ReportsAFolderItCannotWrite) {
    Scratch scratch;
    // A plain file takes the path where the bake needs its 48x48 folder.
    std::ofstream(scratch.file("48x48")) << "a file where a folder should be";
    try {
        Icon::bake(scratch.path.string(), "org.example.Game");
        ADD_FAILURE() << "baking over a file succeeded";
    } catch (const Quarn::Errors::Fatal& e) {
        EXPECT_NE(std::string(e.message()).find("48x48"), std::string::npos) << e.message();
    }
}

} // namespace
