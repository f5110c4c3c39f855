#pragma once

#include "D3DHelpers/FxShader.h"

#include <string>

namespace Quarn {
namespace D3DHelpers {

/// A technique of an FxShader, looked up once by name.
class FxTechnique {
public:
    FxTechnique() = default;

    /// Resolves `name` in the shader's effect and makes it the current technique. Throws
    /// FxException "FxTechnique::init - technique '<name>' does not exist !" or
    /// "... is not valid !" (the device cannot run it), or
    /// "FxShader - shader used before initialization!".
    void init(const FxShader& shader, const char* name);
    /// Makes this technique the current one; failure throws D3DException "e->SetTechnique(t)".
    void activate();

    /// The name given to init ("[null]" before).
    const std::string& name() const { return m_Name; }

private:
    Platform::Effect* m_Effect = nullptr;
    Platform::D3DXHANDLE m_Handle = nullptr;
    std::string m_Name = "[null]";
};

} // namespace D3DHelpers
} // namespace Quarn
