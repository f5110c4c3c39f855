#pragma once

#include "Platform/gpu/effect/Effect.h"

namespace Quarn {
namespace D3DHelpers {

/// A compiled effect on the process-wide device. Techniques and parameters are looked up
/// through it after init (FxTechnique, FxParameter) and must be looked up again after every
/// new init. Only pass 0 of a technique is ever run.
class FxShader {
public:
    FxShader() = default;
    ~FxShader() { terminate(); }
    FxShader(const FxShader&) = delete;
    FxShader& operator=(const FxShader&) = delete;

    /// Releases an owned effect, then compiles the zero-terminated source `code`. Failure
    /// throws D3DException "Error <call> '<compiler text>' (line <n>, file <f>)".
    void init(const char* code);
    /// Starts the current technique and its pass 0; returns the technique's pass count.
    /// Throws FxException "FxShader - shader used before initialization!" before init.
    unsigned begin();
    /// Ends pass 0 and the technique (same error before init).
    void end();
    /// Releases the effect if this shader owns one.
    void terminate();

    /// The effect (null before init).
    Platform::Effect* effect() const { return m_Effect; }

private:
    Platform::Effect* m_Effect = nullptr;
    bool m_Owner = false;
};

/// `effect` itself, for a shader, technique or parameter about to use it; null (used before
/// init) throws FxException "FxShader - shader used before initialization!".
Platform::Effect* initializedEffect(Platform::Effect* effect);

} // namespace D3DHelpers
} // namespace Quarn
