/*
 * Looks a technique up by name, rejects one the device cannot run, and makes it current; activate
 * can be called again later to switch back to it.
 */
#include "D3DHelpers/FxTechnique.h"

#include "D3DHelpers/D3DException.h"
#include "D3DHelpers/FxException.h"

namespace Quarn {
namespace D3DHelpers {

using namespace Platform;

void FxTechnique::init(const FxShader& shader, const char* name) {
    m_Effect = initializedEffect(shader.effect());
    m_Name = name;
    m_Handle = m_Effect->GetTechniqueByName(name);
    if (m_Handle == nullptr)
        throw FxException("FxTechnique::init - technique '%s' does not exist !", name);
    // ValidateTechnique asks whether the device can run the technique's passes.
    if (FAILED(m_Effect->ValidateTechnique(m_Handle)))
        throw FxException("FxTechnique::init - technique '%s' is not valid !", name);
    activate();
}

void FxTechnique::activate() {
    Effect* e = initializedEffect(m_Effect);
    D3DXHANDLE t = m_Handle;
    QUARN_D3D_CHECK(e->SetTechnique(t));
}

} // namespace D3DHelpers
} // namespace Quarn
