#include "render/Renderer.h"

#include "D3DHelpers/D3DException.h"
#include "GPUHelpers/Box.h"
#include "GPUHelpers/GPUHelpers.h"
#include "GPUHelpers/Square.h"
#include "GPUTex/LoadImage.h"
#include "Platform/gpu/Device.h"
#include "Platform/window/MessageBox.h"
#include "game/CrateKind.h"
#include "render/EditorDrawing.h"
#include "render/FigureDrawing.h"
#include "render/Overlay.h"
#include "render/SceneEffect.h"
#include "render/SceneGeometry.h"
#include "render/SkinningEffect.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Quarn;
using namespace Quarn::Platform;
using Quarn::D3DHelpers::FxParameter;
using Quarn::GPUHelpers::TRANSFORM_MODELVIEW;
using Quarn::GPUHelpers::TRANSFORM_PROJECTION;
using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector3f;

bool shadowsEnabled = true;

namespace {

FramePartObserver s_PartObserver = nullptr;

void framePartEnded(const char* part) {
    if (s_PartObserver != nullptr)
        s_PartObserver(part);
}

const float s_ClearRed = 0.2f, s_ClearGreen = 0.2f, s_ClearBlue = 1.0f;
const float s_GroundHalfSize = 16.0f;
const float s_ArrowRepeatsPerUnit = 16.0f;
const float s_ShadowSlopeBias = 1.0f;

void setRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    QUARN_D3D_CHECK(device()->SetRenderState(state, value));
}

Pointer<GPUTex> surfaceTexture(const char* file) {
    Pointer<Image::ImageRGBA> rgba = loadRGBAsRGBA(file);
    return Pointer<GPUTex>(new GPUTex(rgba->pixels(), GPUTEX_AUTOGEN_MIPMAP));
}

void setOnce(const D3DHelpers::FxShader& effect, const char* name, Texture* texture) {
    FxParameter p;
    p.init(effect, name);
    p.set(texture);
}

void lookUpParameters(RendererResources& r) {
    r.viewProj.init(r.effect, "ViewProj");
    r.view.init(r.effect, "View");
    r.lightViewProj.init(r.effect, "LightViewProj");
    r.model.init(r.effect, "Model");
    r.throwLineLength.init(r.effect, "ThrowLineLength");
    r.color.init(r.effect, "Color");
    r.lightPos.init(r.effect, "LightPos");
    r.uvScale.init(r.effect, "UVScale");
    r.uvOffset.init(r.effect, "UVOffset");
    r.srfTex.init(r.effect, "SrfTex");
}

void createShadowMap(RendererResources& r) {
    try {
        r.shadowDepth = Pointer<ShadowDepthTarget>(new ShadowDepthTarget(r.width, r.height));
        r.shadowColour = Pointer<ColourlessTarget>(new ColourlessTarget(r.width, r.height));
    } catch (const Errors::Fatal& e) {
        r.shadowDepth = Pointer<ShadowDepthTarget>();
        r.shadowColour = Pointer<ColourlessTarget>();
        std::fprintf(stderr, "%s\n", e.message());
        showMessageBox(
            "Warning",
            "There was an error creating the shadow map\nSwitching to compatibility mode: graphics "
            "will look even worse.",
            MessageBoxKind::Warning);
        shadowsEnabled = false;
    }
}

void lookUpTechniques(RendererResources& r) {
    try {
        r.throwLine.init(r.effect, "t_throw_line");
        r.drawShadowMap.init(r.effect, "t_draw_smap");
        r.scene.init(r.effect, shadowsEnabled ? "t_scene" : "t_scene_low");
    } catch (const Errors::Fatal& e) {
        throw TechniqueError(e.message());
    }
}

} // namespace

void applyFixedRenderStates() {
    setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    setRenderState(D3DRS_ALPHAREF, 16);
    setRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    setRenderState(D3DRS_LIGHTING, 0);
}

std::unique_ptr<RendererResources> setupRenderer(std::int32_t width, std::int32_t height) {
    std::unique_ptr<RendererResources> made(new RendererResources());
    RendererResources& r = *made;
    r.width = width;
    r.height = height;
    Pointer<Image::ImageRGBA> logo = loadImage<std::uint8_t, 4>("data/textures/logo.png");
    r.logo = Pointer<GPUTex>(new GPUTex(logo->pixels(), GPUTEX_AUTOGEN_MIPMAP));
    r.effect.init(sceneEffectSource);
    lookUpParameters(r);
    if (shadowsEnabled)
        createShadowMap(r);
    lookUpTechniques(r);
    r.arrow = surfaceTexture("data/textures/arrow.png");
    setOnce(r.effect, "Tex", r.arrow->texture());
    if (shadowsEnabled)
        setOnce(r.effect, "Depth", r.shadowDepth->texture());
    r.crate = surfaceTexture("data/textures/crate.png");
    r.wood = surfaceTexture("data/textures/wood.png");
    r.rust = surfaceTexture("data/textures/rust.png");
    r.ground = surfaceTexture("data/textures/ground.png");
    r.concrete = surfaceTexture("data/textures/concrete.png");
    if (shadowsEnabled) {
        FxParameter shadow;
        shadow.init(r.effect, "Shadow");
        shadow.set(shadowBias(r.shadowColour->width(), r.shadowColour->height()));
    }
    return made;
}

void setupFigureRenderer(RendererResources& r, const Pointer<Mesh::AnimatedMesh>& mesh) {
    r.figureTexture = surfaceTexture("data/characters/male_casual.jpg");
    r.figureRenderer =
        Pointer<Mesh::AnimatedMeshRenderer>(new Mesh::AnimatedMeshRenderer(mesh, figurePixelCode));
    setOnce(r.figureRenderer->shader(), "Tex", r.figureTexture->texture());
    r.figureTechnique.init(r.figureRenderer->shader(), "t_animatedmesh");
    r.pickingTechnique.init(r.figureRenderer->shader(), "t_picking");
    r.figureTechnique.activate();
}

void observeFrameParts(FramePartObserver observer) {
    s_PartObserver = observer;
}

namespace {

void drawUnitBox(RendererResources& r) {
    r.effect.begin();
    GPUHelpers::Box::draw();
    r.effect.end();
}

// A scene box with its surface picture placed by its kind.
void drawSceneBox(RendererResources& r, const FrameSnapshot::Box& box) {
    r.model.set(box.model);
    BoxTexturePlacement placement = boxTexturePlacement(box.kind, box.sides, box.index);
    r.uvScale.set(placement.uvScale.x(), placement.uvScale.y(), placement.uvScale.z());
    if (placement.setsOffset)
        r.uvOffset.set(placement.uvOffset.x(), placement.uvOffset.y());
    drawUnitBox(r);
}

float aspect(const RendererResources& r) {
    return static_cast<float>(r.width) / static_cast<float>(r.height);
}

void shadowPass(RendererResources& r, const FrameSnapshot& frame) {
    r.shadowDepth->bind();
    r.shadowColour->bind();
    // Only the depth of this pass is read back: its colour target stores nothing.
    GPUHelpers::clearDepth();
    Matrix4x4 projection = sceneProjection(aspect(r));
    Matrix4x4 light = lightView();
    r.lightPos.set(lightPosition.x(), lightPosition.y(), lightPosition.z());
    r.viewProj.set(projection * light);
    r.lightViewProj.set(projection * light);
    GPUHelpers::setTransform(projection, TRANSFORM_PROJECTION);
    GPUHelpers::setTransform(light, TRANSFORM_MODELVIEW);
    setRenderState(D3DRS_DEPTHBIAS, floatBits(0.0f));
    setRenderState(D3DRS_SLOPESCALEDEPTHBIAS, floatBits(s_ShadowSlopeBias));
    setRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    setRenderState(D3DRS_COLORWRITEENABLE, 0);
    // The figures keep their own technique: the driver then compiles their skinning once for
    // both passes (a depth-only program of their own cost a first start about 0.1 s of
    // compiling), and with no colour stored here their texture is never read.
    drawFigures(r, light, frame);
    // Front faces of the boxes are culled, so their back faces write the shadow depth.
    setRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    r.drawShadowMap.activate();
    for (const FrameSnapshot::Box& box : frame.boxes())
        drawSceneBox(r, box);
    setRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    setRenderState(D3DRS_DEPTHBIAS, floatBits(0.0f));
    setRenderState(D3DRS_SLOPESCALEDEPTHBIAS, floatBits(0.0f));
    setRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALL);
    r.shadowDepth->unbind();
    r.shadowColour->unbind();
}

void drawGround(RendererResources& r) {
    r.model.set(Matrix4x4::scale(Vector3f(s_GroundHalfSize, s_GroundHalfSize, 1.0f)));
    r.color.set(1.0f, 1.0f, 1.0f, 1.0f);
    r.srfTex.set(r.ground->texture());
    r.uvScale.set(1.0f, 1.0f, 1.0f);
    r.uvOffset.set(0.0f, 0.0f);
    r.effect.begin();
    GPUHelpers::Square::draw();
    r.effect.end();
}

// One draw of a scene box with its surface picture (0: concrete for supports, else its kind).
struct BoxDraw {
    const FrameSnapshot::Box* box;
    int picture;
    float depth; ///< of the box's centre, along the camera's view
};

// The scene boxes' draws, nearest first, so that the rasteriser's depth test rejects most of
// the pixels hidden behind others (and the ground, drawn after them) before shading them.
// Kept from frame to frame so that its buffer is reused.
std::vector<BoxDraw> s_BoxDraws;

// The draws of the scene boxes, one per box and sweep (supports, then crates, pillars and
// beams by kind, in table order), sorted nearest first; ties keep that order.
const std::vector<BoxDraw>& boxDrawsNearestFirst(const FrameSnapshot& frame) {
    s_BoxDraws.clear();
    const Matrix4x4& view = frame.cameraView();
    auto add = [&](const FrameSnapshot::Box& box, int picture) {
        s_BoxDraws.push_back({&box, picture, -view.transformPoint(box.centre).z()});
    };
    for (const FrameSnapshot::Box& box : frame.boxes())
        if (box.support)
            add(box, 0);
    for (std::int32_t kind = CrateCrate; kind <= CrateBeam; ++kind)
        for (const FrameSnapshot::Box& box : frame.boxes())
            if (box.kind == kind)
                add(box, kind);
    std::stable_sort(s_BoxDraws.begin(), s_BoxDraws.end(),
                     [](const BoxDraw& a, const BoxDraw& b) { return a.depth < b.depth; });
    return s_BoxDraws;
}

// The scene boxes, textured by sweep. Each box's surface placement is the one it had when the
// boxes were drawn sweep by sweep after the ground: a placement without an offset (the
// supports') kept the ground's zero offset.
void drawSceneBoxes(RendererResources& r, const FrameSnapshot& frame) {
    GPUTex* pictures[4] = {r.concrete.raw(), r.crate.raw(), r.wood.raw(), r.rust.raw()};
    int bound = -1;
    for (const BoxDraw& draw : boxDrawsNearestFirst(frame)) {
        if (draw.picture != bound) {
            bound = draw.picture;
            r.srfTex.set(pictures[bound]->texture());
        }
        r.uvOffset.set(0.0f, 0.0f);
        drawSceneBox(r, *draw.box);
    }
}

// The newest figure's physics boxes, with the surface picture and placement the last scene
// box of the sweeps left behind (the beams' picture).
void drawRagdollBoxesAfterSweeps(RendererResources& r, const FrameSnapshot& frame) {
    if (frame.ragdollBoxes().empty())
        return;
    r.srfTex.set(r.rust->texture());
    r.uvScale.set(1.0f, 1.0f, 1.0f);
    r.uvOffset.set(0.0f, 0.0f);
    const FrameSnapshot::Box* last = nullptr;
    for (std::int32_t kind = CrateCrate; kind <= CrateBeam; ++kind)
        for (const FrameSnapshot::Box& box : frame.boxes())
            if (box.kind == kind)
                last = &box;
    if (last == nullptr)
        for (const FrameSnapshot::Box& box : frame.boxes())
            if (box.support)
                last = &box;
    if (last != nullptr) {
        BoxTexturePlacement placement = boxTexturePlacement(last->kind, last->sides, last->index);
        r.uvScale.set(placement.uvScale.x(), placement.uvScale.y(), placement.uvScale.z());
        if (placement.setsOffset)
            r.uvOffset.set(placement.uvOffset.x(), placement.uvOffset.y());
    }
    for (const Matrix4x4& model : frame.ragdollBoxes()) {
        r.model.set(model);
        drawUnitBox(r);
    }
}

void drawThrowLine(RendererResources& r, const AimLine& line) {
    if (!line.visible)
        return;
    r.model.set(throwLineModel(line));
    GPUHelpers::setOrthoProjection(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f);
    r.viewProj.set(FxParameter::PROJECTION);
    r.uvScale.set(1.0f, 1.0f, 1.0f);
    r.uvOffset.set(0.0f, 0.0f);
    r.throwLineLength.set(line.length * s_ArrowRepeatsPerUnit);
    r.throwLine.activate();
    setRenderState(D3DRS_ALPHATESTENABLE, 1);
    r.effect.begin();
    GPUHelpers::Square::draw();
    r.effect.end();
    setRenderState(D3DRS_ALPHATESTENABLE, 0);
}

// The camera's transforms, for the effect and the figures.
void useCamera(RendererResources& r, const Matrix4x4& cameraView) {
    Matrix4x4 projection = sceneProjection(aspect(r));
    r.viewProj.set(projection * cameraView);
    r.view.set(cameraView);
    GPUHelpers::setTransform(projection, TRANSFORM_PROJECTION);
    GPUHelpers::setTransform(cameraView, TRANSFORM_MODELVIEW);
}

// The figures do not need the shadow map, so they are drawn first: the rasteriser works on
// them while the shadow map is being set up. The boxes, nearest first, and then the ground
// follow, so that what lies hidden behind nearer surfaces is rarely shaded.
void drawWorldWith(RendererResources& r, const FrameSnapshot& frame) {
    GPUHelpers::clearScreen(s_ClearRed, s_ClearGreen, s_ClearBlue);
    framePartEnded("clear");
    const Matrix4x4& cameraView = frame.cameraView();
    useCamera(r, cameraView);
    setRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    drawFigures(r, cameraView, frame);
    setRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    framePartEnded("figures");
    if (shadowsEnabled) {
        shadowPass(r, frame);
        framePartEnded("shadow map");
        useCamera(r, cameraView);
    }
    r.scene.activate();
    drawSceneBoxes(r, frame);
    drawRagdollBoxesAfterSweeps(r, frame);
    framePartEnded("boxes");
    drawGround(r);
    framePartEnded("ground");
    drawEditorView(r, frame.editor());
    drawThrowLine(r, frame.throwLine());
    framePartEnded("throw line");
}

} // namespace

void drawWorld(RendererResources& resources, const FrameSnapshot& frame) {
    drawWorldWith(resources, frame);
}

void drawFrame(RendererResources& resources, const FrameSnapshot& frame) {
    drawWorldWith(resources, frame);
    drawOverlay(resources, frame.overlay());
    framePartEnded("overlay");
}
