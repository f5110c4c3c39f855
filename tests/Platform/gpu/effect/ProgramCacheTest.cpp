#include "Platform/gpu/GLFixture.h"

#include "Platform/gpu/effect/Effect.h"
#include "Platform/gpu/effect/ProgramCache.h"
#include "Platform/gpu/effect/ShaderProgram.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Quarn::Platform;
using QuarnTest::GLFixture;
using QuarnTest::Rgba;
namespace fs = std::filesystem;

namespace {

const std::string s_Driver = "Test vendor\nTest renderer\n3.3 test";
const std::string s_Vertex = "#version 330 core\nin vec4 pos;\nvoid main() { gl_Position = pos; }\n";
const std::string s_Pixel =
    "#version 330 core\nuniform int quarn_AlphaFunc;\nuniform float quarn_AlphaRef;\n"
    "out vec4 quarn_FragColor;\n"
    "void main() { quarn_FragColor = vec4(quarn_AlphaRef, quarn_AlphaFunc, 1, 1); }\n";
const std::string s_OtherPixel =
    "#version 330 core\nuniform int quarn_AlphaFunc;\nuniform float quarn_AlphaRef;\n"
    "out vec4 quarn_FragColor;\n"
    "void main() { quarn_FragColor = vec4(quarn_AlphaRef, quarn_AlphaFunc, 0, 1); }\n";

/// A colour from a parameter, over the whole square.
const char* const s_Effect = "uniform vec4 Colour;\n"
                             "attribute vec4 Pos : POSITION;\n"
                             "vec4 vp_colour() { return Pos; }\n"
                             "vec4 fp_colour() { return Colour; }\n"
                             "technique t_colour { pass P0 {\n"
                             "    VertexShader = compile vs_2_0 vp_colour();\n"
                             "    PixelShader = compile ps_2_0 fp_colour();\n"
                             "} }\n";

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// The file with its closing checksum (FNV-1a, 64 bits, of all bytes before it) made right
/// again: what a driver update that keeps its name would leave behind.
std::string resealed(std::string bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ull;
    }
    for (int b = 0; b < 8; ++b)
        bytes[bytes.size() - 8 + static_cast<std::size_t>(b)] = static_cast<char>(hash >> (8 * b));
    return bytes;
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ignored))
        names.push_back(e.path().filename().string());
    return names;
}

/// A device whose programs go through a cache in a fresh folder of its own.
class ProgramCacheTest : public GLFixture {
protected:
    ProgramCacheTest() {
        char pattern[] = "/tmp/tumblewreck-programs-XXXXXX";
        m_Folder = mkdtemp(pattern) != nullptr ? std::string(pattern) + "/cache" : std::string();
    }
    ~ProgramCacheTest() override {
        std::error_code ignored;
        fs::remove_all(fs::path(m_Folder).parent_path(), ignored);
    }
    std::unique_ptr<ProgramCache> programCache() override {
        return std::unique_ptr<ProgramCache>(new ProgramCache(m_Folder, s_Driver));
    }

    const std::string& folder() const { return m_Folder; }

    /// Builds the test program through `cache`; its GL name, or 0 with the log reported.
    static unsigned build(const ProgramCache& cache, const std::string& pixel = s_Pixel) {
        ShaderProgram program;
        std::string log;
        EXPECT_TRUE(program.build(s_Vertex, pixel, log, &cache)) << log;
        EXPECT_GE(program.alphaFunc, 0);
        const unsigned name = program.program;
        program.destroy();
        return name;
    }

    /// Makes the effect, draws the square in `colour` with it and reads the middle pixel.
    Rgba drawWithEffect(float red, float green, float blue) {
        Effect* effect = nullptr;
        TextBuffer* errors = nullptr;
        EXPECT_EQ(D3D_OK, D3DXCreateEffect(&device(), s_Effect, static_cast<UINT>(std::strlen(s_Effect)),
                                           nullptr, nullptr, 0, nullptr, &effect, &errors));
        if (effect == nullptr)
            return Rgba{};
        const D3DXVECTOR4 colour{red, green, blue, 1.0f};
        effect->SetVector(effect->GetParameterByName(nullptr, "Colour"), &colour);
        clear(D3DCOLOR_ARGB(255, 0, 0, 0));
        device().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        UINT passes = 0;
        effect->Begin(&passes, 0);
        effect->BeginPass(0);
        drawSquare(square());
        effect->EndPass();
        effect->End();
        effect->Release();
        return pixel(s_Size / 2, s_Size / 2);
    }

private:
    std::string m_Folder;
};

TEST_F(ProgramCacheTest, AProgramBuiltOnceIsLoadedLaterAndDrawsTheSame) {
    const ProgramCache cache(folder(), s_Driver);
    EXPECT_EQ(0u, cache.load(s_Vertex, s_Pixel)) << "nothing is kept yet";
    build(cache);
    ASSERT_TRUE(fs::exists(cache.fileFor(s_Vertex, s_Pixel)));
    const unsigned loaded = cache.load(s_Vertex, s_Pixel);
    EXPECT_NE(0u, loaded);
    ShaderProgram p{loaded};
    p.destroy();

    // Through an effect: the second one runs on the kept program, with working parameters.
    EXPECT_EQ((Rgba{255, 0, 0, 255}), drawWithEffect(1, 0, 0));
    const std::vector<std::string> kept = filesIn(folder());
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ((Rgba{0, 255, 0, 255}), drawWithEffect(0, 1, 0));
    EXPECT_EQ(kept, filesIn(folder())) << "a program taken from the cache is not stored again";
}

TEST_F(ProgramCacheTest, ABuiltProgramHoldsNoShaderObjectsAndTheFirstOneDraws) {
    // The shader objects are let go once linked, with a cache (the program then comes back
    // from it) and without.
    const ProgramCache cache(folder(), s_Driver);
    for (const ProgramCache* through : {static_cast<const ProgramCache*>(nullptr), &cache}) {
        ShaderProgram program;
        std::string log;
        ASSERT_TRUE(program.build(s_Vertex, s_Pixel, log, through)) << log;
        GLint attached = -1, linked = GL_FALSE;
        glGetProgramiv(program.program, GL_ATTACHED_SHADERS, &attached);
        glGetProgramiv(program.program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(0, attached) << (through != nullptr ? "with a cache" : "without a cache");
        EXPECT_EQ(GL_TRUE, linked);
        EXPECT_GE(program.alphaFunc, 0);
        EXPECT_GE(program.alphaRef, 0);
        program.destroy();
    }
    // An effect built with an empty cache draws with its parameters.
    fs::remove_all(folder());
    EXPECT_EQ((Rgba{0, 0, 255, 255}), drawWithEffect(0, 0, 1));
    EXPECT_FALSE(filesIn(folder()).empty());
}

TEST_F(ProgramCacheTest, ChangedSourceOrDriverIsAMiss) {
    const ProgramCache cache(folder(), s_Driver);
    build(cache);
    EXPECT_EQ(0u, cache.load(s_Vertex, s_OtherPixel));
    EXPECT_NE(cache.fileFor(s_Vertex, s_Pixel), cache.fileFor(s_Vertex, s_OtherPixel));

    const ProgramCache newDriver(folder(), s_Driver + ".1");
    EXPECT_EQ(0u, newDriver.load(s_Vertex, s_Pixel));
    // Even a file under the right name is refused when it was made for another driver or
    // other source (as if two keys had the same hash).
    const std::string kept = readAll(cache.fileFor(s_Vertex, s_Pixel));
    writeAll(newDriver.fileFor(s_Vertex, s_Pixel), kept);
    EXPECT_EQ(0u, newDriver.load(s_Vertex, s_Pixel));
    writeAll(cache.fileFor(s_Vertex, s_OtherPixel), kept);
    EXPECT_EQ(0u, cache.load(s_Vertex, s_OtherPixel));

    // Both rebuild and are then kept side by side.
    build(newDriver);
    build(cache, s_OtherPixel);
    EXPECT_NE(0u, newDriver.load(s_Vertex, s_Pixel));
    EXPECT_NE(0u, cache.load(s_Vertex, s_OtherPixel));
    EXPECT_NE(0u, cache.load(s_Vertex, s_Pixel));
}

TEST_F(ProgramCacheTest, DamagedFilesAreIgnoredAndReplacedByTheRebuiltProgram) {
    const ProgramCache cache(folder(), s_Driver);
    build(cache);
    const std::string file = cache.fileFor(s_Vertex, s_Pixel);
    const std::string good = readAll(file);
    ASSERT_GT(good.size(), 64u);
    std::string flipped = good, lengthTooLong = good, binaryFlipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x40);
    // Magic, then driver, vertex and pixel texts each after their length, the binary's
    // format, and its length: make that claim far more than there is.
    const std::size_t lengthAt = 8 + 4 + s_Driver.size() + 4 + s_Vertex.size() + 4 + s_Pixel.size() + 4;
    lengthTooLong.replace(lengthAt, 4, std::string("\xff\xff\xff\x7f", 4));
    binaryFlipped[good.size() - 20] = static_cast<char>(binaryFlipped[good.size() - 20] ^ 1);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() / 2)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"a byte too many", good + "x"},
        {"a bit flipped in the middle", flipped},
        {"a bit flipped in the binary", binaryFlipped},
        {"length past the end", lengthTooLong},
        {"a binary the driver refuses, checksum right", resealed(binaryFlipped)},
        {"not a cache file", "#version 330 core\nvoid main() {}\n"},
    };
    for (const auto& c : cases) {
        writeAll(file, c.bytes);
        EXPECT_EQ(0u, cache.load(s_Vertex, s_Pixel)) << c.what;
        build(cache);
        EXPECT_EQ(good, readAll(file)) << c.what << ": the rebuilt program is kept again";
    }
    // Written under a temporary name and renamed: no temporary file is left behind.
    for (const std::string& name : filesIn(folder()))
        EXPECT_EQ(".program", fs::path(name).extension().string()) << name;
}

TEST_F(ProgramCacheTest, FilesUnusedForAMonthAreDeletedWhenTheCacheCloses) {
    const auto now = fs::file_time_type::clock::now();
    const auto monthAndDayAgo = now - ProgramCache::s_KeptUnused - std::chrono::hours(24);
    const auto weekAgo = now - std::chrono::hours(24 * 7);
    // The device's own programs, stored as it was made, are in use too.
    std::vector<std::string> expected = filesIn(folder());
    std::string used, reloaded, otherDriver, otherSource;
    {
        const ProgramCache cache(folder(), s_Driver);
        const ProgramCache oldDriver(folder(), s_Driver + " (before an update)");
        build(cache);
        build(cache, s_OtherPixel);
        build(oldDriver);
        used = cache.fileFor(s_Vertex, s_Pixel);
        otherSource = cache.fileFor(s_Vertex, s_OtherPixel);
        otherDriver = oldDriver.fileFor(s_Vertex, s_Pixel);
        // The other driver's and the old source's programs were last used long ago; the
        // program still in use was loaded a week ago, then again now.
        fs::last_write_time(otherDriver, monthAndDayAgo);
        fs::last_write_time(otherSource, monthAndDayAgo);
        fs::last_write_time(used, weekAgo);
        EXPECT_NE(0u, cache.load(s_Vertex, s_Pixel));
        reloaded = fs::path(used).filename().string();
    }
    const std::string stray = folder() + "/" + fs::path(used).stem().string() + ".program.tmp4242";
    const std::string notOurs = folder() + "/notes.txt";
    writeAll(stray, "half a program");
    writeAll(notOurs, "kept");
    fs::last_write_time(stray, monthAndDayAgo);
    fs::last_write_time(notOurs, monthAndDayAgo);
    { const ProgramCache closing(folder(), s_Driver); }

    std::vector<std::string> left = filesIn(folder());
    std::sort(left.begin(), left.end());
    expected.push_back(reloaded);
    expected.push_back("notes.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, left) << "other drivers', old sources' and stray files go; the used program stays";
    EXPECT_GT(fs::last_write_time(used), now - std::chrono::hours(1)) << "a load notes the use";

    // A program rebuilt after its file was pruned is kept again.
    const ProgramCache cache(folder(), s_Driver);
    build(cache, s_OtherPixel);
    EXPECT_NE(0u, cache.load(s_Vertex, s_OtherPixel));
}

TEST_F(ProgramCacheTest, TheUsersCacheFolderHoldsTheProgramsOfTheCurrentDriver) {
    const char* savedCache = std::getenv("XDG_CACHE_HOME");
    const std::string saved = savedCache != nullptr ? savedCache : "";
    const std::string root = fs::path(folder()).parent_path().string();
    setenv("XDG_CACHE_HOME", root.c_str(), 1);
    EXPECT_EQ(root + "/tumblewreck", ProgramCache::defaultFolder());
    // The software renderer the tests run on hands out program binaries.
    std::unique_ptr<ProgramCache> current = ProgramCache::forCurrentContext();
    ASSERT_NE(nullptr, current);
    build(*current);
    EXPECT_TRUE(fs::exists(current->fileFor(s_Vertex, s_Pixel)));
    EXPECT_EQ(root + "/tumblewreck", fs::path(current->fileFor(s_Vertex, s_Pixel)).parent_path().string());
    if (savedCache != nullptr)
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
}

} // namespace
