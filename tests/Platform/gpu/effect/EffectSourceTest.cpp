#include "Platform/gpu/effect/EffectSource.h"

#include <gtest/gtest.h>

#include <sstream>

using Quarn::Platform::EffectSource;

namespace {

// A minimal technique naming vp and fp, appended last so that sources testing other declarations
// parse; without one, parse fails with "the effect has no technique".
const std::string s_Technique =
    "technique t { pass P0 { VertexShader = compile vs_2_0 vp(); PixelShader = compile ps_2_0 fp(); } }\n";

/// Line `n` (1-based) of the stage text after its prologue, which ends with "#line 1".
std::string sourceLine(const std::string& stage, int n) {
    std::istringstream in(stage.substr(stage.find("#line 1\n") + 8));
    std::string line;
    for (int i = 0; i < n && std::getline(in, line); ++i) {
    }
    return line;
}

TEST(EffectSourceTest, MalformedDeclarationsAreRefusedNamingTheLine) {
    struct Case {
        std::string source;
        std::string error;
    };
    const Case cases[] = {
        {"attribute vec4 Pos : COLOR0;\n",
         "line 1: expected 'attribute <type> <name> : <POSITION|NORMAL|TEXCOORD0..2>;'"},
        {"\ntexture Tex;\nsampler2D S = sampler_state { Texture = <Tex>; MinFilter = Cubic; };\n",
         "line 3: unsupported sampler state 'MinFilter = Cubic' in 'S'"},
        {"uniform mat4 Bones[COUNT];\n",
         "line 1: array size 'COUNT' of 'Bones' is not a const int declared before"},
        {"uniform mat3 Basis;\n", "line 1: unsupported parameter type 'mat3'"},
        {"uniform sampler2D Tex;\n", "line 1: declare samplers with sampler_state and a texture"},
        {"technique t { pass P0 { VertexShader = compile vs_2_0 vp(); } }\n",
         "line 1: pass 'P0' of technique 't' needs a vertex and a pixel shader"},
        {"technique t { pass P0 { VertexShader = compile gs_4_0 vp(); PixelShader = compile ps_2_0 fp(); } "
         "}\n",
         "line 1: unknown profile 'gs_4_0' in technique 't'"},
        {"vec4 vp() { return vec4(1.0);\n", "line 1: declaration is not terminated"},
        {"vec4 vp() { return vec4(1.0); }\n", "the effect has no technique"},
        {"#include \"a.fxh\"\n", "line 1: #include without an include handler"},
    };
    for (const Case& c : cases) {
        EffectSource source;
        std::string error;
        // No include handler is passed, so the #include case must fail rather than read anything.
        EXPECT_FALSE(source.parse(c.source, nullptr, error)) << c.source;
        EXPECT_EQ(c.error, error) << c.source;
    }
}

TEST(EffectSourceTest, StagesKeepSourceLinesAndLeaveOutTheOtherStagesEntries) {
    const std::string text = "attribute vec4 Pos : POSITION;\n"             // 1
                             "varying vec2 UV;\n"                           // 2
                             "texture Tex;\n"                               // 3
                             "sampler2D S_Tex = sampler_state {\n"          // 4
                             "    Texture = <Tex>; MagFilter = Linear;\n"   // 5
                             "};\n"                                         // 6
                             "vec4 vp() { UV = Pos.xy; return Pos; }\n"     // 7
                             "vec4 fp() { return texture(S_Tex, UV); }\n" + // 8
                             s_Technique;                                   // 9
    EffectSource source;
    std::string error;
    ASSERT_TRUE(source.parse(text, nullptr, error)) << error;
    const std::string vertex = source.vertexStage("vp"), pixel = source.pixelStage("fp");
    // An attribute becomes a located input in the vertex stage and a plain global in the pixel
    // stage, and a varying becomes out and in; each stays on its own line.
    EXPECT_EQ("layout(location = 0) in vec4 Pos;", sourceLine(vertex, 1));
    EXPECT_EQ("vec4 Pos;", sourceLine(pixel, 1));
    EXPECT_EQ("out vec2 UV;", sourceLine(vertex, 2));
    EXPECT_EQ("in vec2 UV;", sourceLine(pixel, 2));
    EXPECT_EQ("uniform sampler2D S_Tex;", sourceLine(vertex, 4));
    EXPECT_EQ("vec4 vp() { UV = Pos.xy; return Pos; }", sourceLine(vertex, 7));
    EXPECT_EQ("vec4 fp() { return texture(S_Tex, UV); }", sourceLine(pixel, 8));
    // Each stage lacks the other's entry point (the pixel stage cannot write UV).
    EXPECT_EQ(std::string::npos, sourceLine(pixel, 7).find("vp"));
    EXPECT_EQ(std::string::npos, sourceLine(vertex, 8).find("fp"));

    ASSERT_EQ(1u, source.samplers().size());
    EXPECT_EQ("Tex", source.samplers()[0].texture);
    EXPECT_EQ(Quarn::Platform::D3DTEXF_LINEAR, source.samplers()[0].magFilter);
    // MinFilter is not set in the block, so it reads as point filtering.
    EXPECT_EQ(Quarn::Platform::D3DTEXF_POINT, source.samplers()[0].minFilter);
}

TEST(EffectSourceTest, ParametersAndTechniquesAreListed) {
    // The const int sets Skeleton's size to 40; one uniform line declares two parameters and the
    // struct adds none, so three are listed.
    const std::string text = "const int MAX_MATRICES = 40;\n"
                             "uniform mat4 ViewProj, Skeleton[MAX_MATRICES];\n"
                             "uniform float Scale = 2.0;\n"
                             "struct Pair { vec4 a; vec4 b; };\n"
                             "vec4 vp() { return vec4(0.0); }\n"
                             "vec4 fp() { return vec4(1.0); }\n" +
                             s_Technique;
    EffectSource source;
    std::string error;
    ASSERT_TRUE(source.parse(text, nullptr, error)) << error;
    ASSERT_EQ(3u, source.uniforms().size());
    EXPECT_EQ("ViewProj", source.uniforms()[0].name);
    EXPECT_EQ(0, source.uniforms()[0].arraySize);
    EXPECT_EQ("Skeleton", source.uniforms()[1].name);
    EXPECT_EQ(40, source.uniforms()[1].arraySize);
    EXPECT_EQ("float", source.uniforms()[2].type);
    ASSERT_EQ(1u, source.techniques().size());
    EXPECT_EQ("vs_2_0", source.techniques()[0].passes[0].vertexProfile);
    EXPECT_EQ("fp", source.techniques()[0].passes[0].pixelEntry);
}

TEST(EffectSourceTest, ProfilesGiveTheirShaderModel) {
    struct Case {
        const char* profile;
        bool vertex;
        int model;
    };
    // A profile gives the digit after its stage prefix; a pixel profile asked for as a vertex one,
    // or "vs2", gives -1.
    const Case cases[] = {{"vs_1_1", true, 1},  {"ps_2_0", false, 2}, {"vs_3_0", true, 3},
                          {"ps_4_0", false, 4}, {"ps_2_0", true, -1}, {"vs2", true, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.model, EffectSource::profileModel(c.profile, c.vertex)) << c.profile;
}

} // namespace
