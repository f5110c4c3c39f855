/*
 * Builds the skinned-figure effect text by concatenation. First come the declarations (inputs, the
 * 40-matrix palette, vertexInput), then the NumBones line, then the skinning code, then a pixel
 * piece and the t_animatedmesh technique. The NumBones line has to sit after the declarations and
 * before s_Skinning, because skinning's loop bounds and last index read it. A caller's pixel piece
 * lands after the skinning code, so it may use UV, Normal, vertexInput and skinning, as
 * figurePixelCode does.
 */
#include "render/SkinningEffect.h"

#include <cstdio>

const char* const numBonesLineFormat = "    const int NumBones=%d;";

namespace {

// The vertex inputs are gathered into VS_INPUT; the outputs of VS_OUTPUT are the clip
// position (the vertex program's result) and the two varyings UV and Normal.
const char* const s_Declarations = R"(
attribute vec4 InPos : POSITION;
attribute vec3 InNormal : NORMAL;
attribute vec2 InUV : TEXCOORD0;
attribute vec3 InW : TEXCOORD1;
attribute vec4 InI : TEXCOORD2;

struct VS_INPUT {
    vec4 Pos;
    vec3 Normal;
    vec2 UV;
    vec3 W;
    vec4 I;
};

struct VS_OUTPUT {
    vec4 Pos;
    vec2 UV;
    vec4 Normal;
};

varying vec2 UV;
varying vec4 Normal;

uniform mat4 ViewProj;
const int MAX_MATRICES = 40;
uniform mat4 SkeletonMatrices[MAX_MATRICES];

VS_INPUT vertexInput() {
    return VS_INPUT(InPos, InNormal, InUV, InW, InI);
}
)";

// With NumBones 4, the three stored weights w0 to w2 apply to bones index[0] to index[2], and 1 -
// (w0 + w1 + w2) applies to index[3]. With NumBones 1 the loop is skipped and index[0] takes
// weight 1. Bone indices arrive as floats and are rounded by adding 0.5 before the conversion
// truncates them, so 2.9999 becomes 3.
const char* const s_Skinning = R"(
// Weights of all influences but the last are stored; the last one takes what remains.
void skinning(VS_INPUT In, out vec4 pos, out vec4 normal) {
    float weights[3] = float[3](In.W.x, In.W.y, In.W.z);
    ivec4 index = ivec4(In.I + vec4(0.5));
    vec4 inNormal = vec4(In.Normal, 0.0);
    pos = vec4(0.0);
    normal = vec4(0.0);
    float sum = 0.0;
    for (int i = 0; i < NumBones - 1; ++i) {
        pos += weights[i] * (SkeletonMatrices[index[i]] * In.Pos);
        normal += weights[i] * (SkeletonMatrices[index[i]] * inNormal);
        sum += weights[i];
    }
    float last = 1.0 - sum;
    pos += last * (SkeletonMatrices[index[NumBones - 1]] * In.Pos);
    normal += last * (SkeletonMatrices[index[NumBones - 1]] * inNormal);
}

vec4 vp_animatedmesh() {
    VS_INPUT In = vertexInput();
    vec4 pos;
    vec4 normal;
    skinning(In, pos, normal);
    VS_OUTPUT Out = VS_OUTPUT(ViewProj * vec4(pos.xyz, 1.0), In.UV, normal);
    UV = Out.UV;
    Normal = Out.Normal;
    return Out.Pos;
}
)";

const char* const s_DefaultPixel = R"(
vec4 fp_animatedmesh() {
    return vec4(normalize(Normal.xyz) * 0.5 + 0.5, 1.0);
}
)";

const char* const s_Technique = R"(
technique t_animatedmesh {
    pass P0 {
        VertexShader = compile vs_2_0 vp_animatedmesh();
        PixelShader = compile ps_2_0 fp_animatedmesh();
    }
}
)";

} // namespace

// Defines its own fp_animatedmesh in place of the default normal-colour one. vp_picking fills the
// Normal varying with the unskinned position and the first bone index, but fp_picking writes only
// xyz, so the bone index goes no further than the varying.
const char* const figurePixelCode = R"(
texture Tex;
sampler2D S_Tex = sampler_state {
    Texture = <Tex>;
    MinFilter = Linear;
    MipFilter = Linear;
    MagFilter = Linear;
};

vec4 fp_animatedmesh() {
    return vec4(texture(S_Tex, UV).xyz, 1.0);
}

// Skinned like the figure, but the colour is the bind-pose (unskinned) model-space position
// of the surface point; its first bone index travels along in the fourth component.
vec4 vp_picking() {
    VS_INPUT In = vertexInput();
    vec4 pos;
    vec4 normal;
    skinning(In, pos, normal);
    UV = In.UV;
    Normal = vec4(In.Pos.xyz, In.I.x);
    return ViewProj * vec4(pos.xyz, 1.0);
}

vec4 fp_picking() {
    return vec4(Normal.xyz, 1.0);
}

technique t_picking {
    pass P0 {
        VertexShader = compile vs_1_1 vp_picking();
        PixelShader = compile ps_2_0 fp_picking();
    }
}
)";

std::string skinningEffectSource(int influenceCount, const char* pixelCode) {
    char numBones[64];
    // The format line plus any int fits the 64-byte buffer; snprintf would truncate rather than
    // write past it.
    std::snprintf(numBones, sizeof(numBones), numBonesLineFormat, influenceCount);
    std::string source = s_Declarations;
    source += numBones;
    source += "\n";
    source += s_Skinning;
    // A null pixelCode selects s_DefaultPixel, which maps each normal component from [-1, 1] to
    // [0, 1] as colour.
    source += pixelCode != nullptr ? pixelCode : s_DefaultPixel;
    source += s_Technique;
    return source;
}
