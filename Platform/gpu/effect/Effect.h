#pragma once

#include "Platform/gpu/Resource.h"
#include "Platform/gpu/TextBuffer.h"
#include "Platform/gpu/Texture.h"

#include <memory>

namespace Quarn {
namespace Platform {

class Device;

/// Kind of an included file, passed to EffectInclude::Open.
enum D3DXINCLUDE_TYPE : DWORD {
    D3DXINC_LOCAL = 0,  ///< #include "name"
    D3DXINC_SYSTEM = 1, ///< #include <name>
};

/// The include callback of the effect compiler: Open hands over the whole text of a named
/// file (it stays valid until Close); failures make the compilation fail.
class EffectInclude {
public:
    virtual ~EffectInclude() = default;
    virtual HRESULT Open(D3DXINCLUDE_TYPE type, const char* fileName, const void* parentData,
                         const void** data, UINT* bytes) = 0;
    virtual HRESULT Close(const void* data) = 0;
};

/// A compiled effect: parameters, samplers and techniques of one source text, one GL
/// program per pass. Made by D3DXCreateEffect.
///
/// The effect language is GLSL 3.30 with a few effect-level declarations, all at top level:
///
///   attribute vec4 Pos : POSITION;     // vertex input by semantic: POSITION, NORMAL,
///                                      // TEXCOORD0, TEXCOORD1, TEXCOORD2 (vertex stage only)
///   varying vec2 UV;                   // vertex-stage output, pixel-stage input
///   uniform mat4 ViewProj;             // a parameter (float, vec2..vec4, mat4, int, arrays
///   uniform mat4 Bones[MAX_BONES];     // with a literal or `const int` size)
///   const int MAX_BONES = 40;          // plain GLSL: constants, structs, functions
///   texture Tex;                       // a texture parameter
///   sampler2D S_Tex = sampler_state { Texture = <Tex>; MinFilter = Linear;
///                                     MipFilter = Linear; MagFilter = Linear; };
///   sampler2DShadow S_Depth = sampler_state { Texture = <Depth>; ... };  // depth compare
///   vec4 vp_scene() { ...; return ViewProj * Pos; }   // vertex entry: returns clip position
///   vec4 fp_scene() { return texture(S_Tex, UV); }    // pixel entry: returns the colour
///   technique t_scene {
///       pass P0 {
///           VertexShader = compile vs_2_0 vp_scene();
///           PixelShader = compile ps_2_0 fp_scene();
///       }
///   }
///
/// Filters are None, Point or Linear (MipFilter None: no mipmaps); AddressU/AddressV are
/// Wrap (default) or Clamp; filters default to Point with no mipmaps. `#include "name"`
/// lines are replaced by the text the include callback gives. Each stage sees every
/// declaration except the other stage's entry points (in the pixel stage an attribute is a
/// plain global, so shared helpers may name it); helpers must not write varyings.
/// Matrices set from row-major floats are used as `M * v`. Compile errors name the source
/// line as "0:<line>(<column>)". Profiles vs_1_1 .. vs_3_0 and ps_1_1 .. ps_3_0 are what this
/// device runs; a technique naming a later model compiles but does not validate. The
/// device's alpha test applies to the pixel entry's result; its blending to the colour.
class Effect : public Resource {
public:
    /// Handle of a technique, or null when the effect has none of that name.
    D3DXHANDLE GetTechniqueByName(const char* name);
    /// Handle of a top-level parameter (uniform, texture) by name; `parent` must be null.
    /// Null when there is none.
    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name);
    /// Handle of element `index` of an array parameter; null when `parameter` is not an
    /// array or the index is past its end.
    D3DXHANDLE GetParameterElement(D3DXHANDLE parameter, UINT index);

    /// D3D_OK when every pass of the technique runs on this device, E_FAIL otherwise.
    HRESULT ValidateTechnique(D3DXHANDLE technique);
    /// Makes a technique the current one (the one Begin runs).
    HRESULT SetTechnique(D3DXHANDLE technique);
    /// The current technique (the first of the source until one is set).
    D3DXHANDLE GetCurrentTechnique() const;

    /// Typed setters. Values are kept by the effect and reach the programs at BeginPass (and
    /// at once inside a pass). A vector sets as many components as the parameter has; a
    /// matrix is 16 floats, row by row, used as `M * v` in the shader.
    HRESULT SetFloat(D3DXHANDLE parameter, float value);
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* value);
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* value);
    /// Texture of a texture parameter; every sampler naming it samples it with its declared
    /// filters. The effect holds a reference.
    HRESULT SetTexture(D3DXHANDLE parameter, Texture* texture);

    /// Starts the current technique: `passes` receives its number of passes.
    HRESULT Begin(UINT* passes, DWORD flags);
    /// Draws of the device use pass `pass` from here to EndPass.
    HRESULT BeginPass(UINT pass);
    /// Sends values set inside a pass (they are sent at once anyway).
    HRESULT CommitChanges();
    HRESULT EndPass();
    HRESULT End();

    /// Internal: built by D3DXCreateEffect.
    struct Compiled;
    Effect(Device* device, std::unique_ptr<Compiled> compiled);
    ~Effect() override;

private:
    Device* m_Device = nullptr;
    std::unique_ptr<Compiled> m_Compiled;
};

/// Compiles an effect from `length` bytes of source text on `device`. `defines` and `pool`
/// must be null; `include` may be null (then #include fails). On success `effect` receives
/// the effect; on failure it receives null, the result is E_FAIL and `errors` (when not
/// null) receives the compiler's or linker's text, naming the line.
HRESULT D3DXCreateEffect(Device* device, const void* source, UINT length, const void* defines,
                         EffectInclude* include, DWORD flags, void* pool, Effect** effect,
                         TextBuffer** errors);

} // namespace Platform
} // namespace Quarn
