#pragma once

// The scene effect: one source text with the shadow-map technique "t_draw_smap", the lit and
// shadowed scene "t_scene", its unshadowed fallback "t_scene_low" and the aiming line
// "t_throw_line".
//
// Parameters: ViewProj, View, LightViewProj, Model, Shadow (matrices); Color (declared, not
// read); LightPos, UVScale, UVOffset, ThrowLineLength; textures SrfTex (surface picture), Depth
// (the shadow map's depth, sampled with depth comparison) and Tex (the arrow strip).

/// The effect's source text.
extern const char* const sceneEffectSource;
