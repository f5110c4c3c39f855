#pragma once

#include "D3DHelpers/FxShader.h"
#include "Math/Matrix4x4.h"

#include <string>

namespace Quarn {
namespace D3DHelpers {

/// A parameter of an FxShader (or one element of an array parameter), looked up once by
/// name, with typed setters. Every failure is an exception.
class FxParameter {
public:
    /// Transform kinds: the matrices published in the device's transform slots, handed to
    /// the shader transposed back (so that `M * v` works in the shader).
    enum TransformKind {
        PROJECTION = 1,           ///< the projection slot
        MODELVIEW = 2,            ///< the world slot
        MODELVIEW_PROJECTION = 3, ///< world times projection
    };

    FxParameter() = default;

    /// Resolves a top-level parameter. Throws FxException
    /// "FxParameter::init - parameter '<name>' does not exist !".
    void init(const FxShader& shader, const char* name);
    /// Resolves element `index` of an array parameter. Throws
    /// "FxParameter::init - array parameter '<name>' does not exist !" for an unknown array and
    /// "FxParameter::init - parameter '<name>' does not exist !" for a missing element.
    void init(const FxShader& shader, const char* name, unsigned index);

    /// Setters; each throws FxException "FxParameter - parameter used before initialization!"
    /// before init, and D3DException naming the effect call when it fails.
    void set(float f);
    /// Four floats.
    void set(float x, float y, float z, float w);
    /// Three floats; the fourth component becomes 0.
    void set(float x, float y, float z);
    /// Two floats; the third and fourth components become 0.
    void set(float x, float y);
    void set(Platform::Texture* tex);
    /// A platform matrix, as is.
    void set(const Platform::D3DXMATRIX& matr);
    /// The game's matrix: its 16 floats in memory order.
    void set(const Math::Matrix4x4& matr);
    /// A matrix read from the device's transform slots (see TransformKind); any other kind
    /// fails the assertion "false". Also throws "FxShader - shader used before
    /// initialization!" when the shader was not initialised.
    void set(TransformKind kind);

    /// The name given to init ("[null]" before).
    const std::string& name() const { return m_Name; }

private:
    void checkHandle() const;
    /// Checks the handle, then runs call(effect, handle); a failure code throws D3DException
    /// naming callText.
    template <typename T_Call> void apply(const char* callText, T_Call call);

    Platform::Effect* m_Effect = nullptr;
    Platform::D3DXHANDLE m_Handle = nullptr;
    std::string m_Name = "[null]";
};

} // namespace D3DHelpers
} // namespace Quarn
