#pragma once

#include "D3DHelpers/FxParameter.h"
#include "D3DHelpers/FxShader.h"
#include "D3DHelpers/FxTechnique.h"
#include "Math/Matrix4x4.h"
#include "Platform/gpu/Device.h"

#include <vector>

namespace Quarn {
namespace Demo {

/// A small lit, textured, shadowed scene drawn through the effect wrapper and the device:
/// a ground plane, a stack of crates, a pillar and a crate floating above the ground, lit by
/// one light that casts shadows through a depth render target.
class DemoScene {
public:
    /// Builds buffers, textures, the shadow map and the effect on the process-wide device
    /// for a back buffer of width x height.
    DemoScene(unsigned width, unsigned height);
    ~DemoScene();
    DemoScene(const DemoScene&) = delete;
    DemoScene& operator=(const DemoScene&) = delete;

    /// Turns the floating crate by `elapsed` milliseconds' worth.
    void animate(float elapsed);
    /// Draws the shadow pass and the camera pass into the bound targets.
    void render();

    /// Screen position (pixels, y down) of a world point seen by the camera.
    void project(const Math::Vector3f& world, int& x, int& y) const;
    /// Ground points in the floating crate's shadow and in full light.
    static Math::Vector3f shadowedGroundPoint();
    static Math::Vector3f litGroundPoint();

private:
    struct Box {
        Math::Vector3f centre, size;
        float angle;
        Platform::Texture* texture;
    };
    void drawBox(const Box& box);
    void drawGround();
    Platform::Texture* makeTexture(bool crate);

    unsigned m_Width, m_Height;
    Platform::VertexBuffer* m_BoxVertices = nullptr;
    Platform::VertexBuffer* m_GroundVertices = nullptr;
    Platform::Texture* m_Crate = nullptr;
    Platform::Texture* m_Ground = nullptr;
    Platform::Texture* m_ShadowDepth = nullptr;
    Platform::Texture* m_ShadowColour = nullptr;
    D3DHelpers::FxShader m_Shader;
    D3DHelpers::FxTechnique m_DepthPass, m_ScenePass;
    D3DHelpers::FxParameter m_ViewProj, m_LightViewProj, m_Model, m_Shadow, m_LightPos, m_EyePos, m_UVScale,
        m_SrfTex, m_Depth;
    Math::Matrix4x4 m_CameraViewProj, m_LightMatrix;
    std::vector<Box> m_Boxes;
    float m_Spin = 0.0f;
};

} // namespace Demo
} // namespace Quarn
