/*
 * Builds one GL program that stands in for texture stage 0 of the fixed-function pipeline. It is
 * written in the effect language so that EffectSource adds the same alpha test it adds to every
 * effect. build parses the embedded text, compiles the two stages (or loads them from the cache)
 * through ShaderProgram, and records every uniform location. upload then writes one draw's state
 * into those locations, so it must come after a successful build, with the program in use. Stage
 * operations and arguments reach the shader as raw integers and are decoded by stageArgument and
 * stageOperation.
 */
#include "Platform/gpu/effect/FixedFunction.h"

#include "Platform/gpu/effect/EffectSource.h"

#include <epoxy/gl.h>

namespace Quarn {
namespace Platform {

namespace {

// Written in the effect language so that it shares the alpha test with every effect.
// Matrices arrive in row-vector form untransposed, so `M * v` is the row-vector product.
const char* const s_Source = R"(
attribute vec4 Pos : POSITION;
attribute vec4 Tex0 : TEXCOORD0;
attribute vec4 Tex1 : TEXCOORD1;
attribute vec4 Tex2 : TEXCOORD2;
uniform mat4 quarn_WorldViewProj;
uniform mat4 quarn_TextureMatrix;
uniform int quarn_TexCoordIndex;
uniform int quarn_TransformCount;
uniform int quarn_Projected;
uniform int quarn_HasTexture;
uniform int quarn_ColorOp;
uniform int quarn_ColorArg1;
uniform int quarn_ColorArg2;
uniform int quarn_AlphaOp;
uniform int quarn_AlphaArg1;
uniform int quarn_AlphaArg2;
uniform vec4 quarn_TextureFactor;
texture quarn_Texture;
sampler2D quarn_Sampler = sampler_state { Texture = <quarn_Texture>; };
varying vec4 TexCoord;

vec4 vp_fixed() {
    vec4 tc = quarn_TexCoordIndex == 1 ? Tex1 : (quarn_TexCoordIndex == 2 ? Tex2 : Tex0);
    TexCoord = quarn_TransformCount > 0 ? quarn_TextureMatrix * tc : tc;
    return quarn_WorldViewProj * Pos;
}

vec4 stageArgument(int which, vec4 texel) {
    if (which == 2)
        return texel;
    if (which == 3)
        return quarn_TextureFactor;
    return vec4(1.0);
}

vec4 stageOperation(int op, vec4 a1, vec4 a2) {
    if (op == 2)
        return a1;
    if (op == 3)
        return a2;
    if (op == 4)
        return a1 * a2;
    return vec4(1.0);
}

vec4 fp_fixed() {
    vec2 uv = TexCoord.xy;
    if (quarn_Projected != 0 && quarn_TransformCount >= 2)
        uv = TexCoord.xy / TexCoord[quarn_TransformCount - 1];
    vec4 texel = quarn_HasTexture != 0 ? texture(quarn_Sampler, uv) : vec4(0.0, 0.0, 0.0, 1.0);
    vec4 c = stageOperation(quarn_ColorOp, stageArgument(quarn_ColorArg1, texel), stageArgument(quarn_ColorArg2, texel));
    vec4 a = stageOperation(quarn_AlphaOp, stageArgument(quarn_AlphaArg1, texel), stageArgument(quarn_AlphaArg2, texel));
    return vec4(c.rgb, a.a);
}

technique t_fixed {
    pass P0 {
        VertexShader = compile vs_2_0 vp_fixed();
        PixelShader = compile ps_2_0 fp_fixed();
    }
}
)";

} // namespace

// The embedded text has no includes, so an empty include function is passed. A parse failure means
// the effect syntax of s_Source itself is broken.
bool FixedFunction::build(std::string& log, const ProgramCache* cache) {
    EffectSource source;
    if (!source.parse(s_Source, nullptr, log))
        return false;
    // The entry names must match the functions that t_fixed compiles. On failure, log holds the GL
    // log prefixed with the failing stage, and no locations are looked up.
    if (!m_Program.build(source.vertexStage("vp_fixed"), source.pixelStage("fp_fixed"), log, cache))
        return false;
    GLuint p = m_Program.program;
    // A uniform the linker dropped gets location -1, and GL ignores glUniform* calls on -1, so
    // upload stays harmless for it.
    m_WorldViewProj = glGetUniformLocation(p, "quarn_WorldViewProj");
    m_TextureMatrix = glGetUniformLocation(p, "quarn_TextureMatrix");
    m_TexCoordIndex = glGetUniformLocation(p, "quarn_TexCoordIndex");
    m_TransformCount = glGetUniformLocation(p, "quarn_TransformCount");
    m_Projected = glGetUniformLocation(p, "quarn_Projected");
    m_HasTexture = glGetUniformLocation(p, "quarn_HasTexture");
    m_ColorOp = glGetUniformLocation(p, "quarn_ColorOp");
    m_ColorArg1 = glGetUniformLocation(p, "quarn_ColorArg1");
    m_ColorArg2 = glGetUniformLocation(p, "quarn_ColorArg2");
    m_AlphaOp = glGetUniformLocation(p, "quarn_AlphaOp");
    m_AlphaArg1 = glGetUniformLocation(p, "quarn_AlphaArg1");
    m_AlphaArg2 = glGetUniformLocation(p, "quarn_AlphaArg2");
    m_TextureFactor = glGetUniformLocation(p, "quarn_TextureFactor");
    m_Sampler = glGetUniformLocation(p, "quarn_Sampler");
    return true;
}

// Both matrices go up untransposed (GL_FALSE), which keeps the row-vector product `M * v` that the
// shader relies on.
void FixedFunction::upload(const D3DXMATRIX& worldViewProjection, const D3DXMATRIX& textureMatrix,
                           const DWORD* stage, D3DCOLOR textureFactor, bool hasTexture) const {
    glUniformMatrix4fv(m_WorldViewProj, 1, GL_FALSE, &worldViewProjection.m[0][0]);
    glUniformMatrix4fv(m_TextureMatrix, 1, GL_FALSE, &textureMatrix.m[0][0]);
    DWORD flags = stage[D3DTSS_TEXTURETRANSFORMFLAGS];
    // Only the low word is the coordinate set. The shader takes Tex1 for 1, Tex2 for 2 and Tex0
    // for anything else.
    glUniform1i(m_TexCoordIndex, static_cast<GLint>(stage[D3DTSS_TEXCOORDINDEX] & 0xffff));
    // The low byte is the transform count and bit D3DTTFF_PROJECTED is separate. For example,
    // flags D3DTTFF_COUNT2 | D3DTTFF_PROJECTED give TransformCount 2 and Projected 1.
    glUniform1i(m_TransformCount, static_cast<GLint>(flags & 0xff));
    glUniform1i(m_Projected, (flags & D3DTTFF_PROJECTED) ? 1 : 0);
    glUniform1i(m_HasTexture, hasTexture ? 1 : 0);
    // The codes pass through unchanged. The shader knows only ops 2, 3 and 4 (select arg1, select
    // arg2, modulate) and args 2 and 3 (texture, texture factor). Any other value, including one
    // with modifier bits, yields vec4(1.0).
    glUniform1i(m_ColorOp, static_cast<GLint>(stage[D3DTSS_COLOROP]));
    glUniform1i(m_ColorArg1, static_cast<GLint>(stage[D3DTSS_COLORARG1]));
    glUniform1i(m_ColorArg2, static_cast<GLint>(stage[D3DTSS_COLORARG2]));
    glUniform1i(m_AlphaOp, static_cast<GLint>(stage[D3DTSS_ALPHAOP]));
    glUniform1i(m_AlphaArg1, static_cast<GLint>(stage[D3DTSS_ALPHAARG1]));
    glUniform1i(m_AlphaArg2, static_cast<GLint>(stage[D3DTSS_ALPHAARG2]));
    // D3DCOLOR packs ARGB from the top byte down and is reordered into RGBA. For example,
    // 0x80FF0000 becomes (1, 0, 0, 128/255 ≈ 0.502).
    glUniform4f(m_TextureFactor, ((textureFactor >> 16) & 0xff) / 255.0f,
                ((textureFactor >> 8) & 0xff) / 255.0f, (textureFactor & 0xff) / 255.0f,
                ((textureFactor >> 24) & 0xff) / 255.0f);
    // The sampler reads texture unit 0, so the caller binds stage 0's texture there.
    glUniform1i(m_Sampler, 0);
}

} // namespace Platform
} // namespace Quarn
