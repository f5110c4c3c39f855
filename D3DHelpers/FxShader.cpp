/*
 * Compiles effect source on the process-wide device and brackets drawing with begin and end. init
 * releases any owned effect before compiling, so a failed compile leaves the shader empty.
 * initializedEffect is the shared null check that FxTechnique and FxParameter also go through.
 */
#include "D3DHelpers/FxShader.h"

#include "D3DHelpers/D3DException.h"
#include "D3DHelpers/FxException.h"
#include "D3DHelpers/FxIncludeManager.h"
#include "Platform/gpu/Device.h"
#include "System/Assert.h"

#include <cstring>
#include <string>

namespace Quarn {
namespace D3DHelpers {

using namespace Platform;

void FxShader::init(const char* code) {
    QUARN_ASSERT(code != NULL);
    terminate();
    // The include manager lives only for this compilation; its buffer is freed when init returns
    // or throws.
    FxIncludeManager includes;
    TextBuffer* errors = nullptr;
    Effect* effect = nullptr;
    if (FAILED(D3DXCreateEffect(QUARN_DIRECT3D_DEVICE, code, static_cast<UINT>(std::strlen(code)), NULL,
                                &includes, 0, NULL, &effect, &errors))) {
        // The compiler text is copied before the error buffer is released, because the pointer
        // belongs to that buffer.
        std::string text = errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        if (errors != nullptr)
            errors->Release();
        throw D3DException(
            "Error %s '%s' (line %d, file %s)",
            "D3DXCreateEffect(QUARN_DIRECT3D_DEVICE, code, (UINT)strlen(code), NULL, &includes, 0, "
            "NULL, &m_Effect, &errors)",
            text.c_str(), __LINE__, __FILE__);
    }
    // Stored only after success, so after a failure effect() stays null and any later use throws
    // the initialization error.
    m_Effect = effect;
    m_Owner = true;
}

Effect* initializedEffect(Effect* effect) {
    if (effect == nullptr)
        throw FxException("FxShader - shader used before initialization!");
    return effect;
}

unsigned FxShader::begin() {
    UINT passes = 0;
    Effect* e = initializedEffect(m_Effect);
    QUARN_D3D_CHECK(e->Begin(&passes, 0));
    // Only the first pass of any technique is drawn.
    QUARN_D3D_CHECK(e->BeginPass(0));
    return passes;
}

void FxShader::end() {
    Effect* e = initializedEffect(m_Effect);
    QUARN_D3D_CHECK(e->EndPass());
    QUARN_D3D_CHECK(e->End());
}

void FxShader::terminate() {
    if (m_Owner && m_Effect != nullptr)
        m_Effect->Release();
    m_Effect = nullptr;
    m_Owner = false;
}

} // namespace D3DHelpers
} // namespace Quarn
