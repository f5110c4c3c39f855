/*
 * Binds a named effect parameter to a handle and writes typed values through it. init resolves the
 * handle from the shader's effect. Every setter goes through apply, which checks the handle and
 * turns a failure code into a D3DException carrying a fixed call text. The transform setter also
 * reads the device's transform slots and transposes the result before writing it.
 */
#include "D3DHelpers/FxParameter.h"

#include "D3DHelpers/D3DException.h"
#include "D3DHelpers/FxException.h"
#include "Platform/gpu/Device.h"
#include "Platform/gpu/MatrixHelpers.h"
#include "System/Assert.h"

#include <cstring>

namespace Quarn {
namespace D3DHelpers {

using namespace Platform;

void FxParameter::init(const FxShader& shader, const char* name) {
    m_Effect = initializedEffect(shader.effect());
    m_Name = name;
    // A null parent handle looks the name up among the effect's top-level parameters.
    m_Handle = m_Effect->GetParameterByName(NULL, name);
    if (m_Handle == nullptr)
        throw FxException("FxParameter::init - parameter '%s' does not exist !", name);
}

void FxParameter::init(const FxShader& shader, const char* name, unsigned index) {
    m_Effect = initializedEffect(shader.effect());
    m_Name = name;
    D3DXHANDLE array = m_Effect->GetParameterByName(NULL, name);
    if (array == nullptr)
        throw FxException("FxParameter::init - array parameter '%s' does not exist !", name);
    // A null element handle gets the plain parameter message, which tells it apart from an unknown
    // array.
    m_Handle = m_Effect->GetParameterElement(array, index);
    if (m_Handle == nullptr)
        throw FxException("FxParameter::init - parameter '%s' does not exist !", name);
}

void FxParameter::checkHandle() const {
    if (m_Handle == nullptr)
        throw FxException("FxParameter - parameter used before initialization!");
}

// The call text only feeds the exception message; call receives the stored effect and handle.
template <typename T_Call> void FxParameter::apply(const char* callText, T_Call call) {
    checkHandle();
    QUARN_D3D_CHECK_AS(call(m_Effect, m_Handle), callText);
}

void FxParameter::set(float f) {
    apply("e->SetFloat(p,f)", [&](Effect* e, D3DXHANDLE p) { return e->SetFloat(p, f); });
}

void FxParameter::set(float x, float y, float z, float w) {
    D3DXVECTOR4 v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = w;
    apply("e->SetVector(p,&v)", [&](Effect* e, D3DXHANDLE p) { return e->SetVector(p, &v); });
}

void FxParameter::set(float x, float y, float z) {
    // The fourth component stays 0, as the vector starts.
    D3DXVECTOR4 v4;
    v4.x = x;
    v4.y = y;
    v4.z = z;
    apply("e->SetVector(p,&v4)", [&](Effect* e, D3DXHANDLE p) { return e->SetVector(p, &v4); });
}

void FxParameter::set(float x, float y) {
    D3DXVECTOR4 v4;
    v4.x = x;
    v4.y = y;
    apply("e->SetVector(p,&v4)", [&](Effect* e, D3DXHANDLE p) { return e->SetVector(p, &v4); });
}

void FxParameter::set(Texture* tex) {
    apply("e->SetTexture(p,tex)", [&](Effect* e, D3DXHANDLE p) { return e->SetTexture(p, tex); });
}

void FxParameter::set(const D3DXMATRIX& matr) {
    apply("e->SetMatrix(p,&matr)", [&](Effect* e, D3DXHANDLE p) { return e->SetMatrix(p, &matr); });
}

void FxParameter::set(const Math::Matrix4x4& matr) {
    // The 16 floats in memory order, row by row.
    D3DXMATRIX m;
    // sizeof m.m is 64 bytes, the 16 floats, so matr.data() must point at 16 contiguous floats.
    std::memcpy(&m.m[0][0], matr.data(), sizeof m.m);
    apply("e->SetMatrix(p,(D3DXMATRIX *)&(matr.at(0,0)))",
          [&](Effect* e, D3DXHANDLE p) { return e->SetMatrix(p, &m); });
}

void FxParameter::set(TransformKind kind) {
    // The effect is checked first, so an uninitialised parameter, whose effect and handle are both
    // null, reports the shader error rather than the parameter one.
    initializedEffect(m_Effect);
    checkHandle();
    Device* device = QUARN_DIRECT3D_DEVICE;
    if (device == nullptr)
        throw D3DException("Error %s (line %d, file %s)", "QUARN_DIRECT3D_DEVICE", __LINE__, __FILE__);
    D3DXMATRIX matr, world;
    switch (kind) {
    case PROJECTION:
        QUARN_D3D_CHECK(device->GetTransform(D3DTS_PROJECTION, &matr));
        break;
    case MODELVIEW:
        QUARN_D3D_CHECK(device->GetTransform(D3DTS_WORLD, &matr));
        break;
    case MODELVIEW_PROJECTION:
        QUARN_D3D_CHECK(device->GetTransform(D3DTS_WORLD, &world));
        QUARN_D3D_CHECK(device->GetTransform(D3DTS_PROJECTION, &matr));
        // With row vectors a vertex becomes v · world · projection, so world goes on the left; the
        // product overwrites matr.
        D3DXMatrixMultiply(&matr, &world, &matr);
        break;
    default:
        QUARN_ASSERT(false);
    }
    // The slots hold row-vector matrices; the shader multiplies with the matrix on the left.
    D3DXMatrixTranspose(&matr, &matr);
    apply("e->SetMatrix(p,&matr)", [&](Effect* e, D3DXHANDLE p) { return e->SetMatrix(p, &matr); });
}

} // namespace D3DHelpers
} // namespace Quarn
