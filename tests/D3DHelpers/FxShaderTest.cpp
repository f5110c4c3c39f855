/*
 * Tests the effect wrapper on the GL fixture's device in two groups. The first covers compile
 * errors, effect-level mistakes, technique and parameter lookups, use before initialisation and
 * values of the wrong type, each checked by the exact text of the Fatal it throws. The second
 * draws a full-viewport square and reads pixels back to check how short vectors are padded, which
 * passes begin runs, how matrices reach the shader, texture orientation and binding, #include
 * handling and depth-comparison sampling. failure() turns a throwing call into its message, so the
 * table-driven cases compare plain strings.
 */
#include "D3DHelpers/FxShader.h"
#include "D3DHelpers/D3DException.h"
#include "D3DHelpers/FxException.h"
#include "D3DHelpers/FxParameter.h"
#include "D3DHelpers/FxTechnique.h"
#include "Platform/gpu/GLFixture.h"

#include <cstdio>
#include <fstream>
#include <string>

using namespace Quarn::Platform;
using Quarn::D3DHelpers::D3DException;
using Quarn::D3DHelpers::FxException;
using Quarn::D3DHelpers::FxParameter;
using Quarn::D3DHelpers::FxShader;
using Quarn::D3DHelpers::FxTechnique;
using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector3f;
using QuarnTest::GLFixture;
using QuarnTest::Rgba;

namespace {

/// Colour = the parameter Color; a second technique of two passes, red then green; a
/// technique for a shader model this device lacks.
const char* const s_ColourEffect = R"(
attribute vec4 Pos : POSITION;
uniform vec4 Color;
uniform mat4 Place;
uniform mat4 Bones[4];
const int BONES = 4;
uniform float Lengths[BONES];

vec4 vp_plain() { return Pos; }
vec4 vp_placed() { return Place * Pos; }
vec4 vp_bone() { return Bones[2] * Pos; }
vec4 fp_colour() { return Color; }
vec4 fp_red() { return vec4(1.0, 0.0, 0.0, 1.0); }
vec4 fp_green() { return vec4(0.0, 1.0, 0.0, 1.0); }

technique t_colour { pass P0 { VertexShader = compile vs_1_1 vp_plain(); PixelShader = compile ps_2_0 fp_colour(); } }
technique t_placed { pass P0 { VertexShader = compile vs_2_0 vp_placed(); PixelShader = compile ps_2_0 fp_red(); } }
technique t_bone { pass P0 { VertexShader = compile vs_2_0 vp_bone(); PixelShader = compile ps_2_0 fp_red(); } }
technique t_two_passes {
    pass P0 { VertexShader = compile vs_2_0 vp_plain(); PixelShader = compile ps_2_0 fp_red(); }
    pass P1 { VertexShader = compile vs_2_0 vp_plain(); PixelShader = compile ps_2_0 fp_green(); }
}
technique t_model_four { pass P0 { VertexShader = compile vs_4_0 vp_plain(); PixelShader = compile ps_4_0 fp_red(); } }
)";

class FxShaderTest : public GLFixture {
protected:
    /// Draws the full-viewport square with the shader's current technique.
    unsigned drawWith(FxShader& shader) {
        // Culling is off so the square is drawn whatever its vertex winding.
        device().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // begin() returns the technique's pass count, which BeginRunsOnlyTheFirstPass checks.
        unsigned passes = shader.begin();
        drawSquare(square());
        shader.end();
        return passes;
    }

    /// The text of the exception `f` throws ("" when it throws none).
    template <typename T_Function> static std::string failure(T_Function f) {
        try {
            f();
        } catch (const Quarn::Errors::Fatal& e) {
            return e.message();
        }
        // A call that throws nothing yields the empty string, which the lookup table expects for
        // lookups that should succeed.
        return "";
    }
};

TEST_F(FxShaderTest, SyntaxErrorReportsTheCompilerTextAndItsLine) {
    FxShader shader;
    std::string text = failure([&] {
        shader.init("attribute vec4 Pos : POSITION;\n"
                    "vec4 vp() { return Pos; }\n"
                    "vec4 fp() { return vec4(1.0) +; }\n"
                    "technique t { pass P0 { VertexShader = compile vs_2_0 vp(); PixelShader = compile "
                    "ps_2_0 fp(); } "
                    "}\n");
    });
    EXPECT_EQ(0u, text.find("Error D3DXCreateEffect(")) << text;
    EXPECT_NE(std::string::npos, text.find("syntax error")) << text;
    EXPECT_NE(std::string::npos, text.find("0:3(")) << "the compiler should name source line 3: " << text;
    EXPECT_NE(std::string::npos, text.find("FxShader.cpp)")) << text;
    EXPECT_EQ(nullptr, shader.effect());
}

TEST_F(FxShaderTest, EffectLevelMistakesAreReportedWithTheirLine) {
    FxShader shader;
    std::string text = failure([&] {
        shader.init("attribute vec4 Pos : POSITION;\n"
                    "texture Tex;\n"
                    "sampler2D S = sampler_state { Texture = <Missing>; };\n"
                    "vec4 vp() { return Pos; }\n"
                    "technique t { pass P0 { VertexShader = compile vs_2_0 vp(); PixelShader = compile "
                    "ps_2_0 vp(); } "
                    "}\n");
    });
    EXPECT_NE(std::string::npos, text.find("'line 3: sampler 'S' names no declared texture'")) << text;
}

TEST_F(FxShaderTest, LookupFailuresGiveTheDocumentedMessages) {
    FxShader shader;
    shader.init(s_ColourEffect);
    struct Case {
        std::function<void()> lookup;
        std::string expected;
    };
    FxTechnique technique;
    FxParameter parameter;
    // t_model_four exists but asks for shader model 4, so it is reported as not valid rather than
    // missing. Bones has four elements, so index 4 fails with the plain, non-array message. Color
    // is no array, so index 0 fails too. Index 3 is Lengths' last element and succeeds.
    const Case cases[] = {
        {[&] { technique.init(shader, "t_missing"); },
         "FxTechnique::init - technique 't_missing' does not exist !"},
        {[&] { technique.init(shader, "t_model_four"); },
         "FxTechnique::init - technique 't_model_four' is not valid !"},
        {[&] { parameter.init(shader, "Colour"); },
         "FxParameter::init - parameter 'Colour' does not exist !"},
        {[&] { parameter.init(shader, "Skeleton", 0); },
         "FxParameter::init - array parameter 'Skeleton' does not exist !"},
        {[&] { parameter.init(shader, "Bones", 4); },
         "FxParameter::init - parameter 'Bones' does not exist !"},
        {[&] { parameter.init(shader, "Color", 0); },
         "FxParameter::init - parameter 'Color' does not exist !"},
        {[&] { parameter.init(shader, "Lengths", 3); }, ""},
        {[&] { technique.init(shader, "t_two_passes"); }, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, failure(c.lookup));
}

TEST_F(FxShaderTest, UninitialisedObjectsThrowBeforeTouchingAnEffect) {
    FxShader shader;
    FxParameter parameter;
    FxTechnique technique;
    const std::string shaderText = "FxShader - shader used before initialization!";
    const std::string parameterText = "FxParameter - parameter used before initialization!";
    // A technique or parameter bound to an uninitialised shader throws the shader's message, as
    // does set with a transform slot. A parameter set with values throws the parameter's own
    // message, and name() gives "[null]".
    EXPECT_EQ(shaderText, failure([&] { shader.begin(); }));
    EXPECT_EQ(shaderText, failure([&] { shader.end(); }));
    EXPECT_EQ(shaderText, failure([&] { technique.init(shader, "t_colour"); }));
    EXPECT_EQ(shaderText, failure([&] { technique.activate(); }));
    EXPECT_EQ(shaderText, failure([&] { parameter.set(FxParameter::PROJECTION); }));
    EXPECT_EQ("[null]", parameter.name());
    EXPECT_EQ(parameterText, failure([&] { parameter.set(1.0f); }));
    EXPECT_EQ(parameterText, failure([&] { parameter.set(1.0f, 2.0f); }));
    EXPECT_EQ(parameterText, failure([&] { parameter.set(Matrix4x4::identity()); }));
    EXPECT_EQ(parameterText, failure([&] { parameter.set(static_cast<Texture*>(nullptr)); }));
}

TEST_F(FxShaderTest, ASetTheEffectRefusesNamesTheDocumentedCall) {
    FxShader shader;
    shader.init(R"(
attribute vec4 Pos : POSITION;
uniform vec4 Color;
texture Tex;
vec4 vp() { return Pos; }
vec4 fp() { return Color; }
technique t { pass P0 { VertexShader = compile vs_2_0 vp(); PixelShader = compile ps_2_0 fp(); } }
)");
    FxParameter colour, tex;
    colour.init(shader, "Color");
    tex.init(shader, "Tex");
    D3DXMATRIX platformMatrix;
    struct Case {
        std::function<void()> set;
        std::string call;
    };
    // A texture parameter takes no numbers and a vector no texture.
    const Case cases[] = {
        {[&] { tex.set(1.0f); }, "e->SetFloat(p,f)"},
        {[&] { tex.set(1.0f, 2.0f, 3.0f, 4.0f); }, "e->SetVector(p,&v)"},
        {[&] { tex.set(1.0f, 2.0f, 3.0f); }, "e->SetVector(p,&v4)"},
        {[&] { tex.set(1.0f, 2.0f); }, "e->SetVector(p,&v4)"},
        {[&] { colour.set(static_cast<Texture*>(nullptr)); }, "e->SetTexture(p,tex)"},
        {[&] { tex.set(platformMatrix); }, "e->SetMatrix(p,&matr)"},
        {[&] { tex.set(Matrix4x4::identity()); }, "e->SetMatrix(p,(D3DXMATRIX *)&(matr.at(0,0)))"},
        {[&] { tex.set(FxParameter::PROJECTION); }, "e->SetMatrix(p,&matr)"},
    };
    for (const Case& c : cases) {
        const std::string text = failure(c.set);
        // Each message must begin with "Error ", the effect call the wrapper made and "(line ",
        // and must name the wrapper's source file.
        EXPECT_EQ(0u, text.rfind("Error " + c.call + " (line ", 0)) << text;
        EXPECT_NE(std::string::npos, text.find("FxParameter.cpp)")) << text;
    }
}

TEST_F(FxShaderTest, ShortVectorsArePaddedWithZeros) {
    FxShader shader;
    shader.init(s_ColourEffect);
    FxTechnique colour;
    colour.init(shader, "t_colour");
    FxParameter colourParameter;
    colourParameter.init(shader, "Color");
    struct Case {
        std::function<void()> set;
        Rgba expected;
    };
    // Four floats set all components, while three and two pad the rest with 0. One float changes
    // only x, so the white reset shows through in y, z and w. 0.2 reads back as 51 and 0.6 as 153
    // of 255.
    const Case cases[] = {
        {[&] { colourParameter.set(0.2f, 0.4f, 0.6f, 0.8f); }, {51, 102, 153, 204}},
        {[&] { colourParameter.set(0.2f, 0.4f, 0.6f); }, {51, 102, 153, 0}},
        {[&] { colourParameter.set(0.2f, 0.4f); }, {51, 102, 0, 0}},
        {[&] { colourParameter.set(0.6f); }, {153, 255, 255, 255}}, // one float changes x only
    };
    for (const Case& c : cases) {
        // The colour is reset to white before each case so a case sees nothing left from the one
        // before.
        colourParameter.set(1.0f, 1.0f, 1.0f, 1.0f);
        c.set();
        clear(0);
        drawWith(shader);
        // &c - cases prints the failing case's index.
        EXPECT_EQ(c.expected, pixel(s_Size / 2, s_Size / 2)) << &c - cases;
    }
}

TEST_F(FxShaderTest, BeginRunsOnlyTheFirstPass) {
    FxShader shader;
    shader.init(s_ColourEffect);
    FxTechnique twoPasses;
    twoPasses.init(shader, "t_two_passes");
    clear(0);
    EXPECT_EQ(2u, drawWith(shader));
    // begin() reports both passes, but only P0 draws, so the red of the first pass stays and the
    // green of the second never appears.
    EXPECT_EQ((Rgba{255, 0, 0, 255}), pixel(s_Size / 2, s_Size / 2));
}

TEST_F(FxShaderTest, MatricesReachTheShaderAsMatrixTimesColumnVector) {
    FxShader shader;
    shader.init(s_ColourEffect);
    FxTechnique placed, bone;
    placed.init(shader, "t_placed");
    bone.init(shader, "t_bone");
    FxParameter place, bones[4];
    place.init(shader, "Place");
    for (unsigned i = 0; i < 4; ++i)
        bones[i].init(shader, "Bones", i);
    // Square shrunk to half and moved into the top-right quarter (y up).
    const Matrix4x4 quarter =
        Matrix4x4::translation(Vector3f(0.5f, 0.5f, 0)) * Matrix4x4::scale(Vector3f(0.5f, 0.5f, 1));
    D3DXMATRIX slot; // the device's transform slots hold the transpose
    // The device's transform slots take the transpose of the game's column-vector matrix, so the
    // transposed data is copied in.
    std::memcpy(&slot.m[0][0], quarter.transposed().data(), sizeof slot.m);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);

    struct Case {
        const char* how;
        std::function<void()> publish;
    };
    // Each case publishes the quarter matrix one way: directly, through the world slot, through
    // the projection slot, and as world times projection with an identity projection, so the
    // product is still the quarter matrix.
    const Case cases[] = {{"game matrix", [&] { placed.activate(), place.set(quarter); }},
                          {"world slot",
                           [&] {
                               placed.activate(), device().SetTransform(D3DTS_WORLD, &slot),
                                   place.set(FxParameter::MODELVIEW);
                           }},
                          {"projection slot",
                           [&] {
                               placed.activate(), device().SetTransform(D3DTS_PROJECTION, &slot),
                                   place.set(FxParameter::PROJECTION);
                           }},
                          {"world x projection",
                           [&] {
                               placed.activate(), device().SetTransform(D3DTS_WORLD, &slot);
                               device().SetTransform(D3DTS_PROJECTION, &identity),
                                   place.set(FxParameter::MODELVIEW_PROJECTION);
                           }},
                          {"array element", [&] {
                               bone.activate();
                               // All four bones are identity and only element 2, the one vp_bone
                               // reads, gets the quarter matrix, so per-element init must address
                               // the right slot.
                               for (FxParameter& b : bones)
                                   b.set(Matrix4x4::identity());
                               bones[2].set(quarter);
                           }}};
    for (const Case& c : cases) {
        // Slots and Place go back to identity so no case inherits the previous one's transform.
        device().SetTransform(D3DTS_WORLD, &identity);
        device().SetTransform(D3DTS_PROJECTION, &identity);
        place.set(Matrix4x4::identity());
        c.publish();
        clear(0);
        drawWith(shader);
        // Red must appear near the top-right corner, and the bottom-left and bottom-right corners
        // must stay cleared.
        EXPECT_EQ((Rgba{255, 0, 0, 255}), pixel(s_Size - 4, 4)) << c.how;
        EXPECT_EQ((Rgba{0, 0, 0, 0}), pixel(4, s_Size - 4)) << c.how;
        EXPECT_EQ((Rgba{0, 0, 0, 0}), pixel(s_Size - 4, s_Size - 4)) << c.how;
    }
}

TEST_F(FxShaderTest, TextureParameterIsSampledUprightThroughItsSampler) {
    FxShader shader;
    shader.init(R"(
attribute vec4 Pos : POSITION;
attribute vec4 UV : TEXCOORD0;
varying vec2 Coord;
texture Tex;
sampler2D S_Tex = sampler_state { Texture = <Tex>; MinFilter = Point; MipFilter = None; MagFilter = Point; };
vec4 vp() { Coord = UV.xy; return Pos; }
vec4 fp() { return texture(S_Tex, Coord); }
technique t { pass P0 { VertexShader = compile vs_2_0 vp(); PixelShader = compile ps_2_0 fp(); } }
)");
    FxParameter tex;
    tex.init(shader, "Tex");
    // Texels are given row by row: red, green on the first row, then blue, white.
    tex.set(texture(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}));
    clear(0);
    drawWith(shader);
    // The first data row must land at the top of the screen and the second at the bottom. Point
    // filtering keeps the corner pixels from blending with neighbours.
    EXPECT_EQ((Rgba{255, 0, 0, 255}), pixel(2, 2));
    EXPECT_EQ((Rgba{0, 255, 0, 255}), pixel(s_Size - 3, 2));
    EXPECT_EQ((Rgba{0, 0, 255, 255}), pixel(2, s_Size - 3));
}

TEST_F(FxShaderTest, TextureFilledDuringAPassLeavesThePassTextureBound) {
    FxShader shader;
    shader.init(R"(
attribute vec4 Pos : POSITION;
texture Tex;
sampler2D S_Tex = sampler_state { Texture = <Tex>; };
vec4 vp() { return Pos; }
vec4 fp() { return texture(S_Tex, vec2(0.5)); }
technique t { pass P0 { VertexShader = compile vs_2_0 vp(); PixelShader = compile ps_2_0 fp(); } }
)");
    FxParameter tex;
    tex.init(shader, "Tex");
    tex.set(texture(1, 1, {{255, 0, 0, 255}}));
    clear(0);
    device().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    shader.begin();
    // Making and filling another texture while the pass is active must not replace the one bound
    // to S_Tex, so the square stays red.
    texture(1, 1, {{0, 255, 0, 255}}); // made and filled while the pass is active
    drawSquare(square());
    shader.end();
    EXPECT_EQ((Rgba{255, 0, 0, 255}), pixel(s_Size / 2, s_Size / 2));
}

TEST_F(FxShaderTest, IncludedFileIsCompiledAndASecondIncludeFails) {
    // The process id in the name keeps separate runs' include files apart.
    const std::string path = ::testing::TempDir() + "fx_include_" + std::to_string(::getpid()) + ".fxh";
    {
        std::ofstream out(path);
        out << "vec4 fp() { return vec4(0.0, 0.0, 1.0, 1.0); }\n";
    }
    const std::string body =
        "attribute vec4 Pos : POSITION;\nvec4 vp() { return Pos; }\n"
        "technique t { pass P0 { VertexShader = compile vs_2_0 vp(); PixelShader = compile ps_2_0 "
        "fp(); } }\n";
    FxShader shader;
    shader.init(("#include \"" + path + "\"\n" + body).c_str());
    clear(0);
    drawWith(shader);
    // Blue can only come from the fp in the included file, which the body's technique calls.
    EXPECT_EQ((Rgba{0, 0, 255, 255}), pixel(s_Size / 2, s_Size / 2));

    std::string twice = "#include \"" + path + "\"\n#include \"" + path + "\"\n" + body;
    // Including the same file twice fails with the array's double-initialisation error. A missing
    // include throws the loader's not-found message with the path as written.
    EXPECT_EQ(0u,
              failure([&] { shader.init(twice.c_str()); }).find("Memory::Array - array already initialized"));
    EXPECT_EQ("[loadFileIntoString] - file 'no_such.fxh' not found",
              failure([&] { shader.init(("#include \"no_such.fxh\"\n" + body).c_str()); }));
    std::remove(path.c_str());
}

TEST_F(FxShaderTest, ShadowSamplerComparesDepthWithTheTopRowFirst) {
    // Depth 0.5 in the upper half of a depth target, 1.0 (cleared) below.
    Texture *depth = nullptr, *colour = nullptr;
    // A D24S8 depth texture feeds the comparison sampler; a colour target of the same size is
    // bound with it while its depth is drawn.
    ASSERT_EQ(D3D_OK, device().CreateTexture(s_Size, s_Size, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8,
                                             D3DPOOL_DEFAULT, &depth, nullptr));
    ASSERT_EQ(D3D_OK, device().CreateTexture(s_Size, s_Size, 0, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                             D3DPOOL_DEFAULT, &colour, nullptr));
    own(depth);
    own(colour);
    Surface *depthSurface = nullptr, *colourSurface = nullptr, *screen = nullptr, *screenDepth = nullptr;
    depth->GetSurfaceLevel(0, &depthSurface);
    colour->GetSurfaceLevel(0, &colourSurface);
    // The screen's targets are saved to be restored after the depth pass; these Get calls add
    // references, which the loop below releases.
    device().GetRenderTarget(0, &screen);
    device().GetDepthStencilSurface(&screenDepth);
    device().SetDepthStencilSurface(depthSurface);
    device().SetRenderTarget(0, colourSurface);
    clear(0);
    textureOnly(texture(1, 1, {{255, 255, 255, 255}}));
    device().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    std::vector<float> upper = square(0.5f);
    // Each of the six vertices takes ten floats with y second. y above 0 becomes 1 and the rest 0,
    // so the quad covers only the upper half of the target at depth 0.5.
    for (size_t v = 0; v < 6; ++v)
        upper[v * 10 + 1] = upper[v * 10 + 1] > 0 ? 1.0f : 0.0f;
    drawSquare(upper);
    device().SetRenderTarget(0, screen);
    device().SetDepthStencilSurface(screenDepth);
    for (Surface* s : {depthSurface, colourSurface, screen, screenDepth})
        s->Release();

    FxShader shader;
    shader.init(R"(
attribute vec4 Pos : POSITION;
uniform vec4 Lookup;
texture Depth;
sampler2DShadow S_Depth = sampler_state { Texture = <Depth>; MinFilter = None; MipFilter = None; MagFilter = Linear; };
vec4 vp() { return Pos; }
vec4 fp() { float lit = textureProj(S_Depth, Lookup); return vec4(lit, lit, lit, 1.0); }
technique t { pass P0 { VertexShader = compile vs_1_1 vp(); PixelShader = compile ps_2_0 fp(); } }
)");
    FxParameter depthParameter, lookup;
    depthParameter.init(shader, "Depth");
    depthParameter.set(depth);
    lookup.init(shader, "Lookup");
    struct Case {
        float v, reference;
        int expected;
    };
    // v = 0.25 lies in the upper half (depth 0.5), v = 0.75 in the lower (depth 1); the
    // lookup is projective (divided by w = 2).
    const Case cases[] = {{0.25f, 0.3f, 255}, {0.25f, 0.7f, 0}, {0.75f, 0.7f, 255}, {0.75f, 0.3f, 255}};
    for (const Case& c : cases) {
        // Coordinates are multiplied by w = 2 so textureProj divides them back. u becomes 1/2 =
        // 0.5, the middle column, and v 0.25 is sent as 0.5.
        lookup.set(1.0f, 2 * c.v, 2 * c.reference, 2.0f);
        clear(0);
        drawWith(shader);
        EXPECT_EQ(c.expected, pixel(s_Size / 2, s_Size / 2).r)
            << "v " << c.v << ", reference " << c.reference;
    }
}

} // namespace
