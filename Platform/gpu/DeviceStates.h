#pragma once

#include "Platform/gpu/DeviceTypes.h"

namespace Quarn {
namespace Platform {

class FixedFunction;
class Texture;
struct ShaderProgram;

/// Internal to the device: the render states, texture stage 0 with its sampler and the
/// transform slots as the caller set them (each persists until changed; a new device starts
/// with the defaults of the original platform), and their translation into GL state for a draw.
class DeviceStates {
public:
    /// The defaults, and the GL sampler of texture stage 0 (on the device's current GL context).
    DeviceStates();
    /// Lets the stage's texture go and deletes the sampler.
    ~DeviceStates();
    DeviceStates(const DeviceStates&) = delete;
    DeviceStates& operator=(const DeviceStates&) = delete;

    /// See Device::SetTransform and GetTransform.
    HRESULT setTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX* matrix);
    HRESULT getTransform(D3DTRANSFORMSTATETYPE state, D3DXMATRIX* matrix) const;
    /// See Device::SetRenderState and GetRenderState.
    HRESULT setRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT getRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
    /// See Device::SetTexture, SetTextureStageState and SetSamplerState.
    HRESULT setTexture(DWORD stage, Texture* texture);
    HRESULT setTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT setSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);

    /// Culling, blending, depth bias, the depth test (only with `depthBuffer` bound) and the
    /// colour channels written, for the next draw.
    void applyRenderStates(bool depthBuffer) const;
    /// The alpha test, which every program of the device carries, for `program` (in use).
    void applyAlphaTest(const ShaderProgram& program) const;
    /// The transforms, texture stage 0 and its sampler for `fixedFunction`'s program (in use).
    void applyFixedFunction(const FixedFunction& fixedFunction) const;

private:
    /// The transform slots, in m_Transforms.
    enum Slot { WorldSlot, ViewSlot, ProjectionSlot, TextureSlot, SlotCount };
    /// The slot `state` names, or -1.
    static int slotOf(D3DTRANSFORMSTATETYPE state);
    void applySampler() const;

    D3DXMATRIX m_Transforms[SlotCount];
    DWORD m_RenderStates[256] = {};
    DWORD m_StageStates[32] = {};
    DWORD m_SamplerStates[16] = {};
    Texture* m_StageTexture = nullptr;
    unsigned m_StageSampler = 0;
};

} // namespace Platform
} // namespace Quarn
