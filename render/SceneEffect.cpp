/*
 * Holds the scene effect's source as one raw string. The shared vertex program vp_scene feeds
 * three techniques: the shadow-map pass, the lit and shadowed scene, and its unshadowed fallback.
 * It moves each vertex to world space through Model, derives surface UVs from the box's side
 * lengths plus an offset, and carries the world point into shadow-map space through LightViewProj
 * and then Shadow. fp_scene scales diffuse plus specular light by the depth-comparison result,
 * adds 0.3 ambient and multiplies by the surface texture. So a texel in full shadow (sh = 0) still
 * shows at 0.3 of its colour.
 */
#include "render/SceneEffect.h"

const char* const sceneEffectSource = R"(
attribute vec4 Position : POSITION;
attribute vec3 Normal : NORMAL;
attribute vec2 TexCoord : TEXCOORD0;

varying vec2 SurfaceUV;
varying vec3 SurfaceNormal;
varying vec4 ShadowCoord;
varying vec3 LightVector;
varying vec3 ViewVector;

uniform mat4 ViewProj;
uniform mat4 View;
uniform mat4 LightViewProj;
uniform mat4 Model;
uniform mat4 Shadow;
uniform vec4 Color;
uniform vec3 LightPos;
uniform vec3 UVScale;
uniform vec2 UVOffset;
uniform float ThrowLineLength;

texture SrfTex;
texture Depth;
texture Tex;

sampler2D S_SrfTex = sampler_state {
    Texture = <SrfTex>;
    MinFilter = Linear;
    MipFilter = Linear;
    MagFilter = Linear;
};
sampler2DShadow S_Depth = sampler_state {
    Texture = <Depth>;
    MinFilter = None;
    MipFilter = None;
    MagFilter = Linear;
    AddressU = Clamp;
    AddressV = Clamp;
};
sampler2D S_Tex = sampler_state {
    Texture = <Tex>;
    MinFilter = Linear;
    MipFilter = Linear;
    MagFilter = Linear;
};

// The surface picture repeats with the box side it lies on: the two side lengths in the
// plane of the face, chosen by the normal's dominant axis.
vec2 surfaceScale(vec3 n) {
    vec2 s = vec2(1.0, 1.0);
    if (abs(n.x) > 0.5)
        s = UVScale.yz;
    if (abs(n.y) > 0.5)
        s = UVScale.xz;
    if (abs(n.z) > 0.5)
        s = UVScale.xy;
    return s;
}

vec4 vp_scene() {
    vec4 w = Model * Position;
    vec3 light = LightPos - w.xyz;
    SurfaceUV = TexCoord * surfaceScale(Normal) + UVOffset;
    SurfaceNormal = (Model * vec4(Normal, 0.0)).xyz;
    ShadowCoord = Shadow * (LightViewProj * w);
    ViewVector = -(View * w).xyz;
    LightVector = light;
    return ViewProj * w;
}

vec4 fp_draw_smap() {
    return vec4(1.0, 1.0, 1.0, 1.0);
}

vec4 fp_scene() {
    float sh = textureProj(S_Depth, ShadowCoord);
    vec3 n = normalize(SurfaceNormal);
    vec3 l = normalize(LightVector);
    vec3 v = normalize(ViewVector);
    vec3 r = reflect(l, n);
    float spec = pow(max(0.0, dot(v, r)), 30.0);
    float diff = max(0.0, dot(l, n));
    vec4 t = texture(S_SrfTex, SurfaceUV.xy);
    return ((diff + spec) * sh + 0.3) * t;
}

vec4 fp_scene_low() {
    return texture(S_SrfTex, SurfaceUV.xy);
}

vec4 vp_throw_line() {
    vec4 w = Model * Position;
    SurfaceUV = vec2(TexCoord.x * ThrowLineLength, TexCoord.y);
    SurfaceNormal = vec3(TexCoord.x * 0.1 * ThrowLineLength, TexCoord.y * 0.1, 0.0);
    ShadowCoord = vec4(0.0);
    LightVector = vec3(0.0);
    ViewVector = vec3(0.0);
    return ViewProj * w;
}

// Green at the grip turning red along the line; the arrow strip's red channel is its opacity.
vec4 fp_throw_line() {
    vec3 c = texture(S_Tex, SurfaceUV.xy).rgb;
    float p = SurfaceNormal.x;
    return vec4(c.r * p, c.g * (1.0 - p), 0.0, c.r);
}

technique t_draw_smap {
    pass P0 {
        VertexShader = compile vs_1_1 vp_scene();
        PixelShader = compile ps_2_0 fp_draw_smap();
    }
}

technique t_scene {
    pass P0 {
        VertexShader = compile vs_1_1 vp_scene();
        PixelShader = compile ps_2_0 fp_scene();
    }
}

technique t_scene_low {
    pass P0 {
        VertexShader = compile vs_1_1 vp_scene();
        PixelShader = compile ps_2_0 fp_scene_low();
    }
}

technique t_throw_line {
    pass P0 {
        VertexShader = compile vs_1_1 vp_throw_line();
        PixelShader = compile ps_2_0 fp_throw_line();
    }
}
)";
