#pragma once

#include "Platform/gpu/DeviceTypes.h"
#include "Platform/gpu/effect/ShaderProgram.h"

namespace Quarn {
namespace Platform {

/// The fixed-function subset as one program: position through the row-vector transform
/// slots, texture stage 0 (operations, texture factor, texture-coordinate set and its 4 x 4
/// transform, optionally projected) and the device's alpha test.
class FixedFunction {
public:
    /// Compiles the program (or takes it from `cache`); returns false with the GL log on
    /// failure.
    bool build(std::string& log, const ProgramCache* cache = nullptr);
    void destroy() { m_Program.destroy(); }

    /// The program, for binding.
    const ShaderProgram& program() const { return m_Program; }

    /// Uploads the per-draw values; the program must be in use. Matrices are the slot
    /// contents (row-vector form); `stage` is indexed by D3DTEXTURESTAGESTATETYPE.
    void upload(const D3DXMATRIX& worldViewProjection, const D3DXMATRIX& textureMatrix, const DWORD* stage,
                D3DCOLOR textureFactor, bool hasTexture) const;

private:
    ShaderProgram m_Program;
    int m_WorldViewProj = -1, m_TextureMatrix = -1, m_TexCoordIndex = -1, m_TransformCount = -1,
        m_Projected = -1, m_HasTexture = -1, m_ColorOp = -1, m_ColorArg1 = -1, m_ColorArg2 = -1,
        m_AlphaOp = -1, m_AlphaArg1 = -1, m_AlphaArg2 = -1, m_TextureFactor = -1, m_Sampler = -1;
};

} // namespace Platform
} // namespace Quarn
