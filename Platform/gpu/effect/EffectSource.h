#pragma once

#include "Platform/gpu/DeviceTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace Quarn {
namespace Platform {

/// The effect language's front end (see Effect.h): splits one effect text into what the GL
/// compiler sees for each stage and what the effect keeps for itself (parameters, samplers,
/// techniques). Portable: no GL here. Line numbers in the stage texts are those of the
/// source (effect-level blocks are blanked line for line).
class EffectSource {
public:
    /// A uniform parameter; arraySize 0 for a single value.
    struct Uniform {
        std::string name;
        std::string type; ///< float, vec2, vec3, vec4, mat4, int or bool
        int arraySize = 0;
    };
    /// A sampler declared with sampler_state.
    struct Sampler {
        std::string name;
        std::string texture; ///< the texture parameter it samples
        bool shadow = false; ///< sampler2DShadow: depth comparison
        DWORD minFilter = D3DTEXF_POINT;
        DWORD magFilter = D3DTEXF_POINT;
        DWORD mipFilter = D3DTEXF_NONE;
        DWORD addressU = D3DTADDRESS_WRAP;
        DWORD addressV = D3DTADDRESS_WRAP;
    };
    /// One pass: entry points and the profiles they were written for.
    struct Pass {
        std::string name;
        std::string vertexProfile, vertexEntry;
        std::string pixelProfile, pixelEntry;
    };
    struct Technique {
        std::string name;
        std::vector<Pass> passes;
    };

    /// Fetches an included file's text; returns false with a reason on failure.
    using IncludeFunction =
        std::function<bool(const std::string& name, bool system, std::string& text, std::string& error)>;

    /// Parses `text`. Returns false with `error` naming the line when the effect-level
    /// syntax is wrong; GLSL itself is left to the GL compiler.
    bool parse(const std::string& text, const IncludeFunction& include, std::string& error);

    /// The complete GLSL text of the vertex stage running `entry`.
    std::string vertexStage(const std::string& entry) const;
    /// The complete GLSL text of the pixel stage running `entry`, with the device's alpha
    /// test applied to its result (uniforms quarn_AlphaFunc, a D3DCMPFUNC, and
    /// quarn_AlphaRef, 0..255).
    std::string pixelStage(const std::string& entry) const;

    /// Attribute slot of a semantic (POSITION 0, NORMAL 1, TEXCOORD0..2 2..4), -1 if unknown.
    static int attributeSlot(const std::string& semantic);
    /// Shader model of a profile such as "vs_2_0" / "ps_3_0" (its major number), or -1 when
    /// the text is no profile of that stage.
    static int profileModel(const std::string& profile, bool vertex);

    const std::vector<Uniform>& uniforms() const { return m_Uniforms; }
    const std::vector<std::string>& textures() const { return m_Textures; }
    const std::vector<Sampler>& samplers() const { return m_Samplers; }
    const std::vector<Technique>& techniques() const { return m_Techniques; }

private:
    struct Item;
    bool expandIncludes(const std::string& text, const IncludeFunction& include, std::string& out,
                        std::string& error, int depth);
    bool handleItem(const Item& item, std::string& error);
    bool parseTechnique(const Item& item, std::string& error);
    bool parseSampler(const Item& item, std::string& error);
    bool parseUniform(const Item& item, std::string& error);
    void blankInto(const Item& item, const std::string& vertexText, const std::string& pixelText);

    std::string m_Text;
    std::string m_Vertex;
    std::string m_Pixel;
    std::vector<std::pair<std::string, int>> m_IntConstants;
    /// A function definition's place in one stage's text.
    struct Function {
        std::string name;
        size_t offset;
        size_t length;
    };
    std::string withoutEntries(const std::string& body, const std::vector<Function>& functions,
                               bool vertexEntries, const std::string& keep) const;
    std::vector<Function> m_VertexFunctions;
    std::vector<Function> m_PixelFunctions;
    std::vector<Uniform> m_Uniforms;
    std::vector<std::string> m_Textures;
    std::vector<Sampler> m_Samplers;
    std::vector<Technique> m_Techniques;
};

} // namespace Platform
} // namespace Quarn
