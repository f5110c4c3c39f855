/*
 * Sets up a headless copy of the game's world and renderer for render tests and drives it by hand.
 * The constructor starts the physics world and loads the shared figure mesh before the renderers
 * that draw it. The destructor releases them roughly in reverse and stops the world after the
 * renderer and shapes. Scenes are built through the game's shared state (game state, level
 * counter, figures list, crate count) and advanced only by simulate on a test clock. frame copies
 * a snapshot under the world lock and renders the copy; pixels and save read the result back.
 */
#include "render/GameScene.h"

#include "GPUHelpers/Box.h"
#include "GPUHelpers/Square.h"
#include "Image/Image_generic.h"
#include "Math/Quaternion.h"
#include "Mesh/RagdollController.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "System/Fatal.h"
#include "game/Aim.h"
#include "game/Character.h"
#include "game/Figures.h"
#include "game/GameCore.h"
#include "game/GameState.h"
#include "game/PhysicsThread.h"
#include "game/Scene.h"
#include "render/Overlay.h"
#include "render/Renderer.h"
#include "render/SceneGeometry.h"

#include <cstdio>
#include <mutex>

using namespace Quarn;
using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector3f;

namespace QuarnTest {

namespace {

// Animation descriptions given to every figure that addFigure makes, read relative to the working
// directory.
const char* const s_Descriptions = "data/characters/male_animations.txt";
const float s_Pi = 3.14159265f;
const int s_StepMs = 5;
// World time per real millisecond, as the physics thread advances it.
const float s_WorldPerMs = 0.0045f;

} // namespace

GameScene::GameScene(unsigned width, unsigned height, bool shadows)
    : m_Width(width), m_Height(height), m_Context(new Platform::HeadlessContext()),
      m_Device(new Platform::Device(width, height)) {
    resetGameState();
    startWorld();
    GPUHelpers::Box::create();
    m_Device->SetRenderState(Platform::D3DRS_CULLMODE, Platform::D3DCULL_CCW);
    applyFixedRenderStates();
    shadowsEnabled = true;
    // An impossible shadow-map size takes the renderer down its compatibility path.
    m_Renderer = setupRenderer(shadows ? static_cast<int>(width) : 1 << 20,
                               shadows ? static_cast<int>(height) : 1 << 20);
    m_Mesh = Pointer<Mesh::AnimatedMesh>(new Mesh::AnimatedMesh());
    m_Mesh->load("data/characters/male.animesh");
    setupFigureRenderer(*m_Renderer, m_Mesh);
    GPUHelpers::Square::create();
    setupOverlay(*m_Renderer);
}

// The renderer goes before the shapes, and the physics world is stopped before the mesh, device
// and context are dropped; the context is released last.
GameScene::~GameScene() {
    m_Renderer.reset();
    GPUHelpers::Square::release();
    GPUHelpers::Box::release();
    stopWorld();
    m_Mesh = Pointer<Mesh::AnimatedMesh>();
    m_Device.reset();
    m_Context.reset();
}

void GameScene::buildTitle() {
    gameState = GameTitle;
    addTower(6, Math::Vector2f(0, 0), 1);
    Character& figure = addFigure(Vector3f(0, -1, 0), 0, false);
    figure.position = Vector3f(0, -1, 10);
    figure.goLimp();
    Mesh::RagdollController& ragdoll = ragdollOf(figure);
    // Pushes the limp figure's upper spine along +z with a force of 3.0 × 1.5 = 4.5.
    dBodyAddForce(ragdoll.bodyByName().at("Bip01_Spine2"), 0, 0, 3.0f * 1.5f);
}

void GameScene::buildLevel(int layout) {
    levelCounter = layout;
    ::buildLevel();
}

Character& GameScene::addFigure(const Vector3f& position, float yaw, bool running) {
    Pointer<Character> figure(new Character(s_Descriptions, m_Mesh));
    figure->position = position;
    figure->yaw = yaw;
    if (running)
        figure->run();
    // A zero-time update gives the new figure its starting pose before any simulate step.
    figure->update(0.0f);
    figures.push_back(figure);
    return *figure;
}

void GameScene::fling(Character& figure, const Vector3f& velocity) {
    figure.goLimp();
    Mesh::RagdollController& ragdoll = ragdollOf(figure);
    for (dBodyID body : ragdoll.bodies())
        dBodySetLinearVel(body, velocity.x(), velocity.y(), velocity.z());
}

void GameScene::freeze(Character& figure) {
    ragdollOf(figure).destroyPhysics();
}

void GameScene::simulate(int ms) {
    // Runs in steps of s_StepMs, so a length that is not a multiple of 5 is rounded up: 12 ms runs
    // three steps (15 ms), and zero or less runs none.
    for (int t = 0; t < ms; t += s_StepMs) {
        m_Clock.advance(s_StepMs);
        // Each step advances physics by 5 × 0.0045 = 0.0225 world time units.
        ODEHelpers::physicsStep(s_StepMs * s_WorldPerMs);
        // Only the last three figures are updated: with six figures, first = 3 and indices 3 to 5
        // run; with two, first = 0 and both run.
        size_t first = figures.size() > 3 ? figures.size() - 3 : 0;
        for (size_t i = first; i < figures.size(); ++i)
            figures[i]->update(static_cast<float>(s_StepMs));
    }
}

int GameScene::buildBusiestScene() {
    int layout = 0, most = -1;
    // Tries layouts 0 to 10 and clears each one; the strict comparison keeps the earliest layout
    // when crate counts tie.
    for (int candidate = 0; candidate <= 10; ++candidate) {
        buildLevel(candidate);
        if (crateCount > most) {
            most = crateCount;
            layout = candidate;
        }
        clearScene();
    }
    buildLevel(layout);
    // 500 ms lets the crates settle before any figure arrives.
    simulate(500);
    for (int i = 0; i < 5; ++i) {
        // Figures start one unit apart at x = -2 to 2, each running for 100 ms before it is flung
        // with a sideways speed of 0.05 × i.
        Character& figure = addFigure(Vector3f(-2.0f + static_cast<float>(i), -0.5f, 0), s_Pi / 2, true);
        simulate(100);
        fling(figure, Vector3f(0.05f * static_cast<float>(i), 1.2f, 1.0f));
        simulate(150);
    }
    addFigure(Vector3f(-3.5f, 0, 0), s_Pi / 2, true);
    // As in the game, only the three newest figures stay simulated.
    for (size_t i = 0; i + 3 < figures.size(); ++i)
        freeze(*figures[i]);
    simulate(200);
    aimAt(600, 550);
    return layout;
}

void GameScene::aimAt(float x, float y) {
    Character& runner = *figures.back();
    Matrix4x4 grip = runner.worldMatrix() * runner.controller->bones()[s_GripBone];
    // The aspect is width over height as floats, so 1024 × 768 gives 1.333.
    Matrix4x4 viewProj = sceneProjection(static_cast<float>(m_Width) / m_Height) * cameraHomeView();
    computeAim(viewProj, grip.transformPoint(s_GripBindPoint), x, y, static_cast<float>(m_Width),
               static_cast<float>(m_Height));
}

void GameScene::frame() {
    {
        // The lock is held only while the snapshot is copied; drawing works on the copy outside
        // it.
        std::lock_guard<WorldMutex> lock(worldMutex);
        copyFrame(m_Frame, cameraHomeView(), stderr);
    }
    drawFrame(*m_Renderer, m_Frame);
}

std::vector<std::uint8_t> GameScene::pixels() {
    std::vector<std::uint8_t> rgba;
    if (Platform::FAILED(m_Device->readBackBuffer(rgba)))
        throw Errors::Fatal("GameScene - cannot read the back buffer");
    return rgba;
}

void GameScene::save(const std::string& file) {
    std::vector<std::uint8_t> rgba = pixels();
    Image::ImageRGB picture(static_cast<int>(m_Width), static_cast<int>(m_Height), 0);
    // Copies the first three bytes of each four-byte RGBA pixel and drops alpha: in a 4-wide
    // image, pixel (1, 2) starts at byte (2 × 4 + 1) × 4 = 36.
    for (unsigned y = 0; y < m_Height; ++y)
        for (unsigned x = 0; x < m_Width; ++x)
            for (int c = 0; c < 3; ++c)
                picture.pixel(static_cast<int>(x), static_cast<int>(y))[c] = rgba[(y * m_Width + x) * 4 + c];
    Image::saveImage(file, picture);
}

} // namespace QuarnTest
